#pragma once

#include "MenuBackdrop.h"
#include "Zorvigil/Layers/Layer.h"

namespace Zorva
{
    class Application;
    struct LayerState;
    struct Resources;

    // The first menu: start a game, change the options, show the credits or quit. The game's
    // name stands over it, and behind it a map turns slowly (when the assets are at hand).
    class MainMenuLayer : public Layer
    {
    public:
        MainMenuLayer(LayerState* pLayerState, Application* pApplication, const Resources* pResources = nullptr);

        // Also turns on gamepad navigation of the user interface, for good.
        void Enter(const LayerSwitch& change) override;
        void Render(float dt) override;
        // The turning map alone: the other menus (settings, credits, the end screens) show it too.
        void RenderBackdrop(float dt) override;

    private:
        void DrawTitle();

        LayerState* m_pLayerState;
        Application* m_pApplication;
        const Resources* m_pResources;
        MenuBackdrop m_backdrop;
    };
}
