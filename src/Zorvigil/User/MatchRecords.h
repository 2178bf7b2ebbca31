#pragma once

#include "DailyRecords.h"

#include "Zorvigil/Match/MatchSettings.h"

#include <ctime>
#include <map>
#include <string>
#include <utility>

namespace Zorva
{
    // The best result of each match length with each set of portal places, and the local date
    // ("2026-12-14") it was reached on.
    class MatchRecords
    {
    public:
        struct Entry
        {
            MatchRecord record;
            std::string date;
        };
        // (winCondition, portalLocations): a length the settings offer, places 1 to 255.
        using Key = std::pair<int, int>;

        const Entry* Get(int winCondition, int portalLocations) const;
        const std::map<Key, Entry>& All() const { return m_best; }
        // Keeps `record` if it beats the best of its length and places; true when it did.
        bool Submit(const MatchSettings& settings, const MatchRecord& record, const std::string& date);

        // "match_best <waves> <portal places> <won|lost> <wave> <lives> <steps> <date>" lines, the
        // places as the bit mask MatchRun's --portals takes; a damaged one is skipped and named in
        // `error` (Partly); lines of other keys are left to their own readers.
        FileLoad Load(const std::string& path, std::string* error);
        FileWrite Save(const std::string& path, std::string* why) const;

    private:
        std::map<Key, Entry> m_best;
    };

    // A date as the records keep it: "2026-12-14", in the calendar's ranges.
    bool IsRecordDate(const std::string& text);
    // The local date `when` falls on, as the records keep it.
    std::string LocalRecordDate(std::time_t when);
    // "P1 P4 P5 P8": the portal places of a bit mask, as the settings screen names them.
    std::string PortalPlacesText(int portalLocations);
    // The name a record's replay is kept under (ReplayStore): "best-20-waves-P1P4P5P8",
    // "best-endless-P2", "daily-2026-12-14".
    std::string MatchRecordName(int winCondition, int portalLocations);
    std::string DailyRecordName(const std::string& date);
}
