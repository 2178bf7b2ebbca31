#pragma once

#include "KeyValueLines.h"

#include "Engine/Core/FileWrite.h"

#include <cstdint>
#include <map>
#include <string>

namespace Zorva
{
    // One match's result as records compare them.
    struct MatchRecord
    {
        bool won = false;
        int wave = 0;      // the wave reached
        int lives = 0;     // lives left at the end
        int64_t steps = 0; // match time, in steps of 1/60 s
    };

    // Whether `a` beats `b`: a won match beats a lost one; of two won ones, more lives left, then
    // the shorter match; of two lost ones, the further wave. Equal results do not beat each other.
    bool BetterRecord(const MatchRecord& a, const MatchRecord& b);

    // The best result of each day's challenge, by its date ("2026-12-13").
    class DailyRecords
    {
    public:
        // Days kept: the newest, so no file grows without end.
        static constexpr size_t MaxDays = 3660;

        // Null when that day's challenge has not been played to its end.
        const MatchRecord* Get(const std::string& date) const;
        const std::map<std::string, MatchRecord>& All() const { return m_best; }
        // Keeps `record` if it beats that day's best; true when it did.
        bool Submit(const std::string& date, const MatchRecord& record);

        // "daily_best <date> <won|lost> <wave> <lives> <steps>" lines; a damaged one is skipped and
        // named in `error` (Partly); lines of other keys are left to their own readers.
        FileLoad Load(const std::string& path, std::string* error);
        FileWrite Save(const std::string& path, std::string* why) const;

    private:
        std::map<std::string, MatchRecord> m_best;
    };
}
