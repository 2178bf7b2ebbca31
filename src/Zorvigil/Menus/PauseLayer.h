#pragma once

#include "Zorvigil/Layers/Controls.h"
#include "Zorvigil/Layers/Layer.h"

namespace Zorva
{
    struct LayerState;

    // Laid over the frozen match behind the pause menu.
    constexpr unsigned int PauseDimColour = 0x88000000; // black, 53 % opaque

    // Shown instead of the match while it is suspended; the match itself keeps its state.
    class PauseLayer : public Layer
    {
    public:
        explicit PauseLayer(LayerState* pLayerState);

        void Enter(const LayerSwitch& change) override;
        // The pause key or button (Escape, Start) and the gamepad's B resume, like "Continue".
        void Update(float dt) override;
        void SetControls(const Controls* pControls) { m_pControls = pControls; }
        void Render(float dt) override;

    private:
        LayerState* m_pLayerState;
        const Controls* m_pControls = nullptr;
    };
}
