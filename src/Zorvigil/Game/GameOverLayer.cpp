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
        m_results = {MaxWave, Coins, TotalCoins, Towers};
    }

    void GameOverLayer::Render(float)
    {
        if (DrawMatchResults("                 GAME OVER", "lost", m_results))
            m_pLayerState->SetState(MainMenu);
    }
}
