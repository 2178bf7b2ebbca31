/*
 * Keeps the best result for each pair of match length and portal-place mask, with the local date
 * it was reached, and builds the names that record replays are kept under. Submit is the one way
 * into the map: it checks the key and the date, then keeps a result only when BetterRecord says it
 * beats the stored one. Load parses "match_best" lines, marks each malformed or out-of-range line
 * damaged, and feeds the rest through Submit, so repeated keys settle on the best result. Save
 * writes the map in key order and appends the file's lines of other keys.
 */
#include "MatchRecords.h"

#include "KeyValueLines.h"

#include "Zorvigil/Match/Journal.h"

#include <algorithm>
#include <ctime>
#include <sstream>

namespace Zorva
{
    namespace
    {
        constexpr const char* MatchKey = "match_best";

        // Only what the settings screen can start: the file stays bounded (5 x 255 records).
        bool IsRecordKey(const MatchSettings& settings)
        {
            // The length must be one that FindMatchLength knows, and the mask must lie from 1 to
            // 255, so it uses only places 1 to 8 and has at least one of them.
            return FindMatchLength(settings.winCondition) != nullptr && settings.portalLocations >= 1 &&
                   settings.portalLocations <= 255;
        }
    }

    bool IsRecordDate(const std::string& text)
    {
        // The shape is checked first: ten characters, with '-' at positions 4 and 7.
        if (text.size() != 10 || text[4] != '-' || text[7] != '-')
            return false;
        // After this loop, stoi only ever sees two digits, so it cannot throw.
        for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
            if (text[i] < '0' || text[i] > '9')
                return false;
        const int month = std::stoi(text.substr(5, 2));
        const int day = std::stoi(text.substr(8, 2));
        // Only ranges are checked, not the calendar: day 31 passes in any month.
        return month >= 1 && month <= 12 && day >= 1 && day <= 31;
    }

    std::string LocalRecordDate(std::time_t when)
    {
        std::tm local{};
        // The local time zone gives the date the player saw at the end of the match.
        localtime_r(&when, &local);
        char text[16];
        // "%Y-%m-%d" needs ten characters plus the terminator for a four-digit year, which fits in
        // 16.
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        return text;
    }

    std::string PortalPlacesText(int portalLocations)
    {
        std::string text;
        for (int place = 1; place <= 8; ++place)
        {
            // Bit p-1 stands for place p, so mask 9 (bits 0 and 3) gives "P1 P4". Bits above place
            // 8 are not read.
            if ((portalLocations & (1 << (place - 1))) == 0)
                continue;
            text += text.empty() ? "P" : " P";
            text += std::to_string(place);
        }
        return text;
    }

    std::string MatchRecordName(int winCondition, int portalLocations)
    {
        std::string places = PortalPlacesText(portalLocations);
        // Blanks are removed for use in a file name: 20 waves with mask 9 gives
        // "best-20-waves-P1P4".
        places.erase(std::remove(places.begin(), places.end(), ' '), places.end());
        const std::string length =
            winCondition == MatchLength::Endless ? "endless" : std::to_string(winCondition) + "-waves";
        return "best-" + length + "-" + places;
    }

    std::string DailyRecordName(const std::string& date) { return "daily-" + date; }

    const MatchRecords::Entry* MatchRecords::Get(int winCondition, int portalLocations) const
    {
        const auto it = m_best.find({winCondition, portalLocations});
        return it == m_best.end() ? nullptr : &it->second;
    }

    bool MatchRecords::Submit(const MatchSettings& settings, const MatchRecord& record, const std::string& date)
    {
        if (!IsRecordKey(settings) || !IsRecordDate(date))
            return false;
        const Key key{settings.winCondition, settings.portalLocations};
        const auto it = m_best.find(key);
        // A result that is not strictly better leaves the old entry, with its older date, in
        // place.
        if (it != m_best.end() && !BetterRecord(record, it->second.record))
            return false;
        // Both the result and its date replace the previous entry together.
        m_best[key] = Entry{record, date};
        return true;
    }

    FileLoad MatchRecords::Load(const std::string& path, std::string* error)
    {
        *this = MatchRecords();
        KeyValueFile file;
        if (const FileLoad read = file.Read(path, KeySeparator::Blank, error); read != FileLoad::Loaded)
            return read;
        MatchRecords loaded;
        for (const KeyValueLine& line : file.Lines())
        {
            // Lines the parser left without a key are also skipped here, so this reader does not
            // report them.
            if (line.section || line.key != MatchKey)
                continue; // another record's line, reported by its own reader
            std::istringstream words(line.value);
            MatchSettings settings;
            std::string result, date, rest;
            MatchRecord record;
            // steps is read as long long and checked against the journal's step limit before it is
            // stored.
            long long steps = -1;
            // The line is damaged on any failed read, an extra word, a result other than won or
            // lost, a wave, lives or step count outside the journal's limits, a bad key or date,
            // or a won result for the endless length.
            if (!(words >> settings.winCondition >> settings.portalLocations >> result >> record.wave >>
                  record.lives >> steps >> date) ||
                (words >> rest) || (result != "won" && result != "lost") || record.wave < 0 ||
                record.wave > int(JournalLimits::MaxWaves) || record.lives < 0 || steps < 0 ||
                steps > JournalLimits::MaxStep || !IsRecordKey(settings) || !IsRecordDate(date) ||
                (result == "won" && settings.winCondition == MatchLength::Endless))
            {
                file.Damaged(line);
                continue;
            }
            record.won = result == "won";
            record.steps = steps;
            // Submit keeps the better of several lines with the same key, just as it does during
            // play.
            loaded.Submit(settings, record, date);
        }
        *this = loaded;
        return file.Result(error);
    }

    FileWrite MatchRecords::Save(const std::string& path, std::string* why) const
    {
        std::string text = "# Zorvigil match records: match_best <waves> <portal places, bit mask> <won|lost> <wave> "
                           "<lives left> <steps> <date>\n";
        // The map orders its lines by wave count, then by mask.
        for (const auto& [key, entry] : m_best)
            text += std::string(MatchKey) + " " + std::to_string(key.first) + " " + std::to_string(key.second) + " " +
                    (entry.record.won ? "won" : "lost") + " " + std::to_string(entry.record.wave) + " " +
                    std::to_string(entry.record.lives) + " " + std::to_string(entry.record.steps) + " " + entry.date +
                    "\n";
        // The old match_best lines are not carried, because the map already holds what they said.
        text += LinesToCarry(path, KeySeparator::Blank, [](const std::string& key) { return key == MatchKey; });
        return WriteFileAtomically(path, text, why);
    }
}
