#pragma once

namespace Zorva
{
    class Application;
    struct LayerState;

    // The first menu: start a game, change the options, show the credits or quit.
    class MainMenuLayer
    {
    public:
        MainMenuLayer(LayerState* pLayerState, Application* pApplication);

        // Also turns on gamepad navigation of the user interface, for good.
        void Enter();
        void Leave() {}
        void Update() {}
        void Render(float dt);

    private:
        LayerState* m_pLayerState;
        Application* m_pApplication;
    };
}
