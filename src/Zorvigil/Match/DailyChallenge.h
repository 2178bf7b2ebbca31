#pragma once

#include "MatchSettings.h"

#include <ctime>
#include <string>

namespace Zorva
{
    // One match a day, the same on every machine: its settings follow from the UTC date alone.
    // With D the days since 1970-01-01:
    //   seed     the date as the number YYYYMMDD (2026-12-13: 20261213)
    //   length   5, 10 or 20 waves for D mod 3 = 0, 1, 2
    //   portals  2 + D mod 3 places: P(1 + (D + 3k) mod 8) for k = 0, 1, ...
    struct DailyChallenge
    {
        int year = 1970;
        int month = 1;
        int day = 1;
        MatchSettings settings;

        // "2026-12-13": the name a day's best is kept under.
        std::string Date() const;
    };

    DailyChallenge DailyChallengeOn(int year, int month, int day);
    // The challenge of the UTC day `now` falls in.
    DailyChallenge DailyChallengeAt(std::time_t now);
    // Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
    long long DaysFromCivil(int year, int month, int day);
}
