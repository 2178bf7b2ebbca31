/*
 * Turns a UTC date into that day's challenge. DaysFromCivil counts days from 1970-01-01, and
 * DailyChallengeOn derives the length, the portal set and the seed from that count and the date
 * itself. DailyChallengeAt only converts a clock time to a UTC date first.
 */
#include "DailyChallenge.h"

#include "Zorvigil/Entities/MatchLengths.h"

#include <cstdio>

namespace Zorva
{
    long long DaysFromCivil(int year, int month, int day)
    {
        // Years counted from March, so the leap day ends a year (H. Hinnant's days_from_civil).
        const long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
        // Worked for 1970-01-01: y = 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080,
        // and 4 * 146097 + 135080 - 719468 = 0.
        const long long era = (y >= 0 ? y : y - 399) / 400;
        const long long yearOfEra = y - era * 400;
        const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + dayOfEra - 719468;
    }

    std::string DailyChallenge::Date() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
        return text;
    }

    DailyChallenge DailyChallengeOn(int year, int month, int day)
    {
        constexpr int Lengths[] = {5, 10, 20};
        DailyChallenge challenge;
        challenge.year = year;
        challenge.month = month;
        challenge.day = day;
        const long long d = DaysFromCivil(year, month, day);
        // Adding the modulus back keeps both indices in range for dates before 1970, where d and
        // its remainders are negative.
        const int cycle = static_cast<int>(((d % 3) + 3) % 3);
        const int first = static_cast<int>(((d % 8) + 8) % 8);
        challenge.settings.winCondition = Lengths[cycle];
        challenge.settings.portalLocations = 0;
        // Steps of 3 mod 8 give 0, 3, 6 and 1 for k up to 3, so the bits never repeat and exactly
        // 2 + cycle bits are set; for d = 4: cycle 1, first 4, bits 4, 7 and 2, mask 148, length
        // 10.
        for (int k = 0; k < 2 + cycle; ++k)
            challenge.settings.portalLocations |= 1 << ((first + 3 * k) % 8);
        challenge.settings.seed = static_cast<unsigned>(year * 10000 + month * 100 + day);
        return challenge;
    }

    DailyChallenge DailyChallengeAt(std::time_t now)
    {
        std::tm utc{};
        gmtime_r(&now, &utc);
        return DailyChallengeOn(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    }
}
