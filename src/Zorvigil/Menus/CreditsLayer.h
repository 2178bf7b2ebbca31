/*
 * Declares the credits menu layer, which overrides only Enter and Render from Layer.
 */
#pragma once

#include "Zorvigil/Layers/Layer.h"

namespace Zorva
{
    struct LayerState;

    class CreditsLayer : public Layer
    {
    public:
        explicit CreditsLayer(LayerState* pLayerState);

        void Enter(const LayerSwitch& change) override;
        void Render(float dt) override;

    private:
    };
}
