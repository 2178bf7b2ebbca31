#pragma once

#include "MatchResults.h"

namespace Zorva
{
    struct LayerState;

    // The results of a lost match, handed over by the game layer as it leaves.
    class GameOverLayer
    {
    public:
        explicit GameOverLayer(LayerState* pLayerState);

        void Enter(int MaxWave, float Coins, float TotalCoins, int Towers);
        void Leave() {}
        void Update() {}
        void Render(float dt);

        int GetMaxWave() const { return m_results.maxWave; }
        float GetCoins() const { return m_results.coins; }
        float GetTotalCoins() const { return m_results.totalCoins; }
        int GetTowers() const { return m_results.towers; }

        // After Enter, for an endless match: the best wave with that many portals, and whether this
        // match set it. Shown below the figures until the next Enter.
        void SetEndlessRecord(int portals, int bestWave, bool isNew);
        // The record line shown, empty when none.
        const char* GetRecordLine() const { return m_recordLine; }

    private:
        LayerState* m_pLayerState;
        MatchResults m_results;
        char m_recordLine[96] = {};
    };
}
