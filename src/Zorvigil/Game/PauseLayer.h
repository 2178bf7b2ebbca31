#pragma once

namespace Zorva
{
    struct LayerState;

    // Laid over the frozen match behind the pause menu.
    constexpr unsigned int PauseDimColour = 0x88000000; // black, 53 % opaque

    // Shown instead of the match while it is suspended; the match itself keeps its state.
    class PauseLayer
    {
    public:
        explicit PauseLayer(LayerState* pLayerState);

        void Enter();
        void Leave() {}
        // Escape resumes, like "Continue".
        void Update();
        void Render(float dt);

    private:
        LayerState* m_pLayerState;
    };
}
