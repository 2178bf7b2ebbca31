#include "GameLayer.h"

namespace Zorva
{
    GameLayer::GameLayer(Application* pApplication, LayerState* pLayerState, Resources* pResources)
        : m_pLayerState(pLayerState), m_pResources(pResources), m_pApplication(pApplication)
    {
    }

    void GameLayer::Enter(int winCondition, int) { m_winCondition = winCondition; }

    void GameLayer::Leave(int& MaxWave, float& Coins, float& TotalCoins, int& Towers)
    {
        MaxWave = 0;
        Coins = 50.0f;
        TotalCoins = 50.0f;
        Towers = 0;
        Reset();
    }

    void GameLayer::Reset() {}
    void GameLayer::FlushRemoved() {}
    void GameLayer::Update(float) {}
    void GameLayer::Render(float) {}
}
