#include "GameOverLayer.h"

#include "MenuWindow.h"
#include "Zorvigil/LayerState.h"

#include <cstdio>

namespace Zorva
{
    GameOverLayer::GameOverLayer(LayerState* pLayerState) : m_pLayerState(pLayerState) {}

    void GameOverLayer::Enter(int MaxWave, float Coins, float TotalCoins, int Towers)
    {
        std::printf("Switched to GameOverLayer\n");
        m_maxWave = MaxWave;
        m_coins = Coins;
        m_totalCoins = TotalCoins;
        m_towers = Towers;
    }

    void GameOverLayer::Render(float)
    {
        if (DrawMatchResults("                 GAME OVER", "lost", m_maxWave, m_coins, m_totalCoins, m_towers))
            m_pLayerState->SetState(MainMenu);
    }
}
