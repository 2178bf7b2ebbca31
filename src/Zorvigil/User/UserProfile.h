#pragma once

#include "DailyRecords.h"
#include "EndlessRecords.h"
#include "MatchRecords.h"
#include "UserSettings.h"

#include <string>

namespace Zorva
{
    // The player's own files: settings in the user's configuration folder, records in the user's
    // data folder. With no folder everything works and nothing is written.
    // Every problem with the files is one console line; the game goes on with what it has.
    class UserProfile
    {
    public:
        // No files at all, and nothing to say about it (tests, headless matches).
        UserProfile() = default;
        // The player's folders. An empty one means none could be found (no HOME, no XDG folder):
        // the first change that cannot be kept then says so in one line.
        UserProfile(const std::string& configDir, const std::string& dataDir);

        // Reads both files. Each damaged line is reported and keeps its default; a file that cannot
        // be read is reported and replaced by the defaults.
        void Load();
        UserSettings& GetSettings() { return m_settings; }
        const UserSettings& GetSettings() const { return m_settings; }
        // Writes the settings now (atomically).
        void SaveSettings();

        // Keeps the wave of a finished endless match; true when it is a new record (then saved).
        bool SubmitEndlessWave(int portals, int wave);
        int GetBestEndlessWave(int portals) const { return m_records.GetBestWave(portals); }
        // Keeps a daily challenge's result if it is that day's best; true when it is (then saved).
        bool SubmitDailyResult(const std::string& date, const MatchRecord& record);
        const MatchRecord* GetDailyBest(const std::string& date) const { return m_daily.Get(date); }
        const DailyRecords& GetDailyRecords() const { return m_daily; }
        // Keeps a match's result if it is the best of its length and portal places; true when it
        // is (then saved). `date` is the day it ended on ("2026-12-14").
        bool SubmitMatchResult(const MatchSettings& settings, const MatchRecord& record, const std::string& date);
        const MatchRecords& GetMatchRecords() const { return m_matches; }

        const std::string& GetSettingsPath() const { return m_settingsPath; }
        const std::string& GetRecordsPath() const { return m_recordsPath; }

    private:
        std::string m_settingsPath;
        std::string m_recordsPath;
        UserSettings m_settings;
        EndlessRecords m_records;
        // Saves to path, or says once (when asked to) that there is no folder to save in. A save
        // that fails is said once, and once more when one works again (WriteReport).
        template <typename TSave>
        void SaveOrSay(const std::string& path, const char* tag, const char* what, bool& dropReported,
                       WriteReport& report, TSave save);
        template <typename TSave>
        void SaveRecords(TSave save);

        bool m_reportMissingFolders = false;
        bool m_settingsDropReported = false;
        bool m_recordsDropReported = false;
        // In the records file too, beside the endless records.
        DailyRecords m_daily;
        MatchRecords m_matches;
        WriteReport m_settingsReport{"Settings"};
        WriteReport m_recordsReport{"Records"};
    };
}
