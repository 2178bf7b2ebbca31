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
        // Rewards for ships destroyed, without the coins a match starts with: what the charts
        // count as earned, wave by wave.
        float coinsEarned = 0.0f;
        int lives = 0; // never below 0
        // What ended a lost match: the boss at the core, else the lives running out.
        bool bossReachedCore = false;
    };
}
