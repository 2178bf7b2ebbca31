#pragma once

namespace Zorva
{
    class Application;
    struct LayerState;
    struct Resources;

    // Plays one match: owns the world, the camera controller and the five entity systems.
    class GameLayer
    {
    public:
        GameLayer(Application* pApplication, LayerState* pLayerState, Resources* pResources);

        // Starts a match: winCondition is the number of waves to survive (21 = endless),
        // portalLocations a bit mask of the eight portal places.
        void Enter(int winCondition, int portalLocations);
        // Hands over the match results, then resets the layer.
        void Leave(int& MaxWave, float& Coins, float& TotalCoins, int& Towers);
        void Reset();
        // Destroys the records removed during the previous frame; called before the physics step.
        void FlushRemoved();
        void Update(float dt);
        void Render(float dt);

    private:
        LayerState* m_pLayerState;
        Resources* m_pResources;
        Application* m_pApplication;
        int m_winCondition = 3;
    };
}
