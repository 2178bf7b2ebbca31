/*
 * Keeps a won match's four figures from Enter and draws them each frame, switching to the main
 * menu when DrawMatchResults returns true.
 */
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
        m_results = {MaxWave, Coins, TotalCoins, Towers};
    }

    void WinLayer::Render(float)
    {
        if (DrawMatchResults("               YOU WIN", "won", m_results))
            m_pLayerState->SetState(MainMenu);
    }
}
