#pragma once

namespace Zorva
{
    // What a match hands the game-over and victory screens as it leaves a match.
    struct MatchResults
    {
        int maxWave = 0;
        float coins = 0.0f;
        float totalCoins = 0.0f;
        int towers = 0;
    };
}
