/*
 * Declares the credits layer, which holds the layer state only to return to the main menu.
 */
#pragma once

namespace Zorva
{
    struct LayerState;

    class CreditsLayer
    {
    public:
        explicit CreditsLayer(LayerState* pLayerState);

        void Enter();
        void Leave() {}
        void Update() {}
        void Render(float dt);

    private:
        LayerState* m_pLayerState;
    };
}
