#pragma once

// The match lengths the settings screen offers, everything that follows from the length, and
// the rule of the final wave and its boss.

namespace Zorva
{
    struct MatchLength
    {
        const char* label; // as the settings screen shows it
        int winCondition;  // the stored value: the wave to survive
        float bossHealth;  // 0: the boss keeps the health of a tank of its wave
        int asteroids;

        // The shortest match, once labelled "2 Waves", plays and is stored as 3 (settings,
        // journals, MatchRun's --waves); endless is one past the longest match.
        static constexpr int TwoWaves = 3;
        static constexpr int Endless = 21;
        // A length the table does not hold gets the longest field of asteroids.
        static constexpr int MostAsteroids = 32;
    };

    // In the order the settings screen lists them.
    constexpr MatchLength MatchLengths[] = {
        {"3   Waves    (Super Easy)", MatchLength::TwoWaves, 20000.0f, 10},
        {"5   Waves    (Easy)", 5, 30000.0f, 12},
        {"10  Waves    (Medium)", 10, 100000.0f, 24},
        {"20  Waves    (Hard)", 20, 180000.0f, MatchLength::MostAsteroids},
        {"Endless mode (Impossible)", MatchLength::Endless, 0.0f, MatchLength::MostAsteroids},
    };

    // The length stored as winCondition; null for a value the settings never offer.
    constexpr const MatchLength* FindMatchLength(int winCondition)
    {
        for (const MatchLength& length : MatchLengths)
        {
            if (length.winCondition == winCondition)
                return &length;
        }
        return nullptr;
    }

    // The boss comes when at most this many ships are left in the final wave.
    constexpr int BossLeadIn = 10;

    // Wave `wave` is the final one or past it; endless has no final wave.
    constexpr bool IsInFinalWave(int winCondition, int wave)
    {
        return winCondition != MatchLength::Endless && wave >= winCondition;
    }

    // The final wave's portals have released all their ships and at most BossLeadIn are left.
    constexpr bool IsBossDue(int winCondition, int wave, int shipsToRelease, int shipsLeft)
    {
        return IsInFinalWave(winCondition, wave) && shipsToRelease == 0 && shipsLeft <= BossLeadIn;
    }
}
