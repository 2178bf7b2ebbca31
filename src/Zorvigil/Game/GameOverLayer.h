#pragma once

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

        int GetMaxWave() const { return m_maxWave; }
        float GetCoins() const { return m_coins; }
        float GetTotalCoins() const { return m_totalCoins; }
        int GetTowers() const { return m_towers; }

    private:
        LayerState* m_pLayerState;
        int m_maxWave = 0;
        float m_coins = 0.0f;
        float m_totalCoins = 0.0f;
        int m_towers = 0;
    };
}
