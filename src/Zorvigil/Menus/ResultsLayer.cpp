#include "ResultsLayer.h"

#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Engine/Core/Log.h"

#include <cstdio>

namespace Zorva
{
    namespace
    {
        struct OutcomeTexts
        {
            const char* layerName;
            // Centred over the results by its leading spaces.
            const char* heading;
            const char* ending; // "You had ... coins when you <ending>"
        };

        constexpr OutcomeTexts s_outcomes[] = {
            {"GameOverLayer", "                 GAME OVER", "lost"},
            {"WinLayer", "               YOU WIN", "won"},
        };
    }

    ResultsLayer::ResultsLayer(LayerState* pLayerState, Outcome outcome)
        : Layer(pLayerState), m_outcome(outcome)
    {
        // Behind the results turns the menus' map, not the match: nothing to ring a tower on.
        m_charts.rowsSelect = false;
    }

    void ResultsLayer::Enter(const LayerSwitch& change)
    {
        Log(nullptr, "Switched to %s", s_outcomes[m_outcome].layerName);
        EnableMenuNavigation();
        m_results = change.results;
        m_settings = change.settings;
        std::snprintf(m_seedLine, sizeof m_seedLine, "Seed: %u", m_settings.seed);
        m_statistics = change.statistics;
        m_charts.ClearSelection();
        m_recordLine[0] = '\0';
        if (change.endless.portals > 0)
            SetEndlessRecord(change.endless.portals, change.endless.bestWave, change.endless.isNew);
    }

    void ResultsLayer::Leave(LayerSwitch& change)
    {
        if (change.to != Game)
            return;
        change.settings = m_settings;
        change.seedGiven = true;
    }

    void ResultsLayer::SetEndlessRecord(int portals, int bestWave, bool isNew)
    {
        std::snprintf(m_recordLine, sizeof(m_recordLine), "Endless record with %i portal%s: wave %i%s", portals,
                      portals == 1 ? "" : "s", bestWave, isNew ? " (new!)" : "");
    }

    std::string RecordText(const MatchRecord& record)
    {
        const long long seconds = static_cast<long long>(record.steps / 60);
        char text[64];
        if (record.won)
            std::snprintf(text, sizeof text, "won with %d %s in %lld:%02lld", record.lives,
                          record.lives == 1 ? "life" : "lives", seconds / 60, seconds % 60);
        else
            std::snprintf(text, sizeof text, "lost at wave %d", record.wave);
        return text;
    }

    void ResultsLayer::SetDailyRecord(const std::string& date, const MatchRecord& best, bool isNew)
    {
        std::snprintf(m_recordLine, sizeof(m_recordLine), "Daily challenge %s best: %s%s", date.c_str(),
                      RecordText(best).c_str(), isNew ? " (new!)" : "");
    }

    bool ResultsLayer::ShowsCharts() const
    {
        // A match that ended before its first wave and without a tower has nothing to chart.
        return m_statistics.waves.size() > 1 || !m_statistics.towers.empty();
    }

    void ResultsLayer::Render(float)
    {
        const OutcomeTexts& texts = s_outcomes[m_outcome];
        float left = 0.0f;
        if (ShowsCharts())
        {
            DrawMatchChartsWindow(m_statistics, m_charts);
            left = MatchChartsPanel::For(ImGui::GetIO().DisplaySize).Right();
        }
        // A lost match says what ended it: the boss ends it whatever the lives left.
        const char* cause = nullptr;
        if (m_outcome == Lost)
            cause = m_results.bossReachedCore ? "The boss reached the core." : "Your lives ran out.";
        // The seed at the foot, to hand a friend the same match.
        bool playAgain = false;
        if (DrawMatchResults(texts.heading, texts.ending, m_results, m_recordLine[0] ? m_recordLine : nullptr, left,
                             cause, &playAgain, m_seedLine) ||
            BackPressed())
            m_pLayerState->SetState(MainMenu);
        else if (playAgain)
            m_pLayerState->SetState(Game);
    }
}
