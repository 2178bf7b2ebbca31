#include "WinLayer.h"

#include "MenuWindow.h"
#include "Zorvigil/LayerState.h"

#include <cstdio>

namespace Zorva
{
    WinLayer::WinLayer(LayerState* pLayerState) : m_pLayerState(pLayerState) {}

    void WinLayer::Enter(int MaxWave, float Coins, float TotalCoins, int Towers)
    {
        std::printf("Switched to WinLayer\n");
        m_maxWave = MaxWave;
        m_coins = Coins;
        m_totalCoins = TotalCoins;
        m_towers = Towers;
    }

    void WinLayer::Render(float)
    {
        if (DrawMatchResults("               YOU WIN", "won", m_maxWave, m_coins, m_totalCoins, m_towers))
            m_pLayerState->SetState(MainMenu);
    }
}
