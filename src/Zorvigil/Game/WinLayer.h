#pragma once

#include "MatchResults.h"

namespace Zorva
{
    struct LayerState;

    // The results of a won match, handed over by the game layer as it leaves.
    class WinLayer
    {
    public:
        explicit WinLayer(LayerState* pLayerState);

        void Enter(int MaxWave, float Coins, float TotalCoins, int Towers);
        void Leave() {}
        void Update() {}
        void Render(float dt);

        int GetMaxWave() const { return m_results.maxWave; }
        float GetCoins() const { return m_results.coins; }
        float GetTotalCoins() const { return m_results.totalCoins; }
        int GetTowers() const { return m_results.towers; }

    private:
        LayerState* m_pLayerState;
        MatchResults m_results;
    };
}
