#pragma once

#include "MatchCharts.h"

#include "Zorvigil/Match/MatchResults.h"
#include "Zorvigil/Layers/Layer.h"
#include "Zorvigil/User/DailyRecords.h"

#include <string>

namespace Zorva
{
    struct LayerState;

    // The results of an ended match, handed over by the game layer as it leaves: the game-over
    // screen for a lost match, the victory screen for a won one.
    class ResultsLayer : public Layer
    {
    public:
        enum Outcome
        {
            Lost,
            Won,
        };

        ResultsLayer(LayerState* pLayerState, Outcome outcome);

        void Enter(const LayerSwitch& change) override;
        // "Play this match again" hands the ended match's settings and seed to the new one.
        void Leave(LayerSwitch& change) override;
        void Render(float dt) override;

        const MatchResults& GetResults() const { return m_results; }
        const MatchSettings& GetSettings() const { return m_settings; }
        // The ended match's course, charted left of the figures when it holds any.
        const MatchStatistics& GetStatistics() const { return m_statistics; }
        MatchChartsState& GetCharts() { return m_charts; }
        bool ShowsCharts() const;

        // After Enter, for an endless match: the best wave with that many portals, and whether this
        // match set it. Shown below the figures until the next Enter.
        void SetEndlessRecord(int portals, int bestWave, bool isNew);
        // After Enter, for the daily challenge: that day's best, and whether this match set it.
        void SetDailyRecord(const std::string& date, const MatchRecord& best, bool isNew);
        // The record line shown, empty when none.
        const char* GetRecordLine() const { return m_recordLine; }

    private:
        Outcome m_outcome;
        MatchResults m_results;
        MatchSettings m_settings;
        char m_seedLine[48] = {};
        MatchStatistics m_statistics;
        MatchChartsState m_charts;
        char m_recordLine[96] = {};
    };

    // "won with 87 lives in 3:12", "lost at wave 7".
    std::string RecordText(const MatchRecord& record);
}
