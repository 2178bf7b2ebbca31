/*
 * Shows the results of a lost match and returns to the main menu once the results screen reports
 * it is done. Enter stores the figures and clears the endless-record line, so SetEndlessRecord
 * must be called after Enter for the line to show. Render draws both each frame.
 */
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
        m_recordLine[0] = '\0';
    }

    void GameOverLayer::SetEndlessRecord(int portals, int bestWave, bool isNew)
    {
        std::snprintf(m_recordLine, sizeof(m_recordLine), "Endless record with %i portal%s: wave %i%s", portals,
                      portals == 1 ? "" : "s", bestWave, isNew ? " (new!)" : "");
    }

    void GameOverLayer::Render(float)
    {
        // An empty record line is passed as nullptr, so no record line is drawn.
        if (DrawMatchResults("                 GAME OVER", "lost", m_results,
                             m_recordLine[0] ? m_recordLine : nullptr))
            m_pLayerState->SetState(MainMenu);
    }
}
