#pragma once

#include "Zorvigil/Layers/Layer.h"

namespace Zorva
{
    struct LayerState;

    // Laid over the frozen match behind the pause menu.
    constexpr unsigned int PauseDimColour = 0x88000000; // black, 53 % opaque
    // Under "Quit", and its tooltip: where it leads.
    constexpr const char* QuitTooltip = "Returns to the main menu";

    // Shown instead of the match while it is suspended; the match itself keeps its state.
    class PauseLayer : public Layer
    {
    public:
        explicit PauseLayer(LayerState* pLayerState);

        void Enter(const LayerSwitch& change) override;
        // Escape resumes, like "Continue".
        void Update(float dt) override;
        void Render(float dt) override;

    private:
        LayerState* m_pLayerState;
    };
}
