#pragma once

#include "GridCell.h"

#include <cstdint>
#include <vector>

namespace Zorva
{
    // One wave's figures; entry 0 is the build-up before the first wave. Lives and coins held
    // are as the wave left them (as they stand, for the wave in progress).
    struct WaveStatistics
    {
        int wave = 0;
        int64_t startStep = 0;
        int lives = 0;
        float coinsHeld = 0.0f;
        float coinsEarned = 0.0f;   // kill rewards
        float coinsSpent = 0.0f;    // towers and upgrades
        float coinsRefunded = 0.0f; // sales
        int shipsReleased = 0;
        int shipsDestroyed = 0;
        int shipsReachedCore = 0;
    };

    // One tower ever built, in the order of building; a sold tower keeps its line.
    struct TowerStatistics
    {
        int kind = 0;
        int level = 1;
        GridCell cell;
        int64_t builtStep = 0;
        bool sold = false;
        int shots = 0;
        int hits = 0;       // bullets that reached a ship
        int kills = 0;      // ships its bullets finished
        float damage = 0.0f;
        int targetPriority = 0; // as it stands (sold: as it was sold)
    };

    // What a match keeps of its course as it runs. Its vectors grow only when a wave starts or a
    // tower is built, never in an ordinary step.
    struct MatchStatistics
    {
        std::vector<WaveStatistics> waves;
        std::vector<TowerStatistics> towers;

        // A fresh match: the build-up entry only.
        void Reset(float coins, int lives)
        {
            waves.clear();
            towers.clear();
            waves.reserve(64);
            towers.reserve(256);
            WaveStatistics start;
            start.lives = lives;
            start.coinsHeld = coins;
            waves.push_back(start);
        }

        WaveStatistics& Current() { return waves.back(); }
        const WaveStatistics& Current() const { return waves.back(); }

        // The tower's line, or null for a tower built outside a match's bookkeeping.
        TowerStatistics* Tower(int index)
        {
            return index >= 0 && static_cast<size_t>(index) < towers.size() ? &towers[static_cast<size_t>(index)]
                                                                           : nullptr;
        }
    };
}
