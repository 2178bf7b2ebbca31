/*
 * Keeps the best MatchRecord for each calendar date by BetterRecord, up to MaxDays dates, and
 * stores them as "daily_best" lines in a key-value file. Load rebuilds the set through Submit, so
 * a file goes through the same date check, ranking and cap as play does. Save writes these lines,
 * then appends what LinesToCarry gives for the existing file.
 */
#include "DailyRecords.h"

#include "UserSettings.h"

#include "Zorvigil/Match/Journal.h"

#include <sstream>

namespace Zorva
{
    namespace
    {
        constexpr const char* DailyKey = "daily_best";

        // "2026-12-13": four digits, two, two, within the calendar's ranges.
        bool IsDate(const std::string& text)
        {
            // Only the shape and the month and day ranges are checked: "2026-02-31" passes. stoi
            // is safe because every digit place was checked first.
            if (text.size() != 10 || text[4] != '-' || text[7] != '-')
                return false;
            for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
                if (text[i] < '0' || text[i] > '9')
                    return false;
            const int month = std::stoi(text.substr(5, 2));
            const int day = std::stoi(text.substr(8, 2));
            return month >= 1 && month <= 12 && day >= 1 && day <= 31;
        }
    }

    bool BetterRecord(const MatchRecord& a, const MatchRecord& b)
    {
        // A win beats any loss. Between wins, more lives left wins, then fewer steps. Between
        // losses, only the higher wave counts. Identical records never rank as better.
        if (a.won != b.won)
            return a.won;
        if (a.won)
        {
            if (a.lives != b.lives)
                return a.lives > b.lives;
            return a.steps < b.steps;
        }
        return a.wave > b.wave;
    }

    const MatchRecord* DailyRecords::Get(const std::string& date) const
    {
        const auto it = m_best.find(date);
        return it == m_best.end() ? nullptr : &it->second;
    }

    bool DailyRecords::Submit(const std::string& date, const MatchRecord& record)
    {
        if (!IsDate(date))
            return false;
        const auto it = m_best.find(date);
        // The record must be strictly better, so on a tie the record already kept stays.
        if (it != m_best.end() && !BetterRecord(record, it->second))
            return false;
        m_best[date] = record;
        // With the set full, a date older than every kept one is added and removed at once, yet
        // Submit still returns true.
        while (m_best.size() > MaxDays)
            m_best.erase(m_best.begin()); // dates sort as they run: the oldest first
        return true;
    }

    FileLoad DailyRecords::Load(const std::string& path, std::string* error)
    {
        *this = DailyRecords();
        KeyValueFile file;
        if (const FileLoad read = file.Read(path, KeySeparator::Blank, error); read != FileLoad::Loaded)
            return read;
        DailyRecords loaded;
        for (const KeyValueLine& line : file.Lines())
        {
            if (line.section || line.key != DailyKey)
                continue; // another record's line (the endless records report damaged ones)
            std::istringstream words(line.value);
            std::string date, result, rest;
            MatchRecord record;
            long long steps = -1;
            // The line must hold exactly five words. A successful read into rest means there is
            // extra text. Steps is read as long long and checked against the journal's step limit.
            if (!(words >> date >> result >> record.wave >> record.lives >> steps) ||
                (words >> rest) || !IsDate(date) || (result != "won" && result != "lost") || record.wave < 0 ||
                record.wave > int(JournalLimits::MaxWaves) || record.lives < 0 || steps < 0 ||
                steps > JournalLimits::MaxStep)
            {
                file.Damaged(line);
                continue;
            }
            record.won = result == "won";
            record.steps = steps;
            // Duplicate dates in the file keep the better record, since Submit applies the same
            // ranking.
            loaded.Submit(date, record);
        }
        *this = loaded;
        return file.Result(error);
    }

    FileWrite DailyRecords::Save(const std::string& path, std::string* why) const
    {
        std::string text = "# Zorvigil daily challenges: daily_best <date> <won|lost> <wave> <lives left> <steps>\n";
        for (const auto& [date, record] : m_best)
            text += std::string(DailyKey) + " " + date + " " + (record.won ? "won" : "lost") + " " +
                    std::to_string(record.wave) + " " + std::to_string(record.lives) + " " +
                    std::to_string(record.steps) + "\n";
        text += LinesToCarry(path, KeySeparator::Blank, [](const std::string& key) { return key == DailyKey; });
        return WriteFileAtomically(path, text, why);
    }
}
