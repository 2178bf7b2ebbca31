/*
 * Loads and saves the player's settings file and the one records file, turning each problem with
 * them into console lines. The constructor derives both paths from the given folders and leaves a
 * path empty when its folder is empty. Load reads the settings, then the endless, daily and match
 * records from the same records path. Each Submit keeps a result in memory and saves only when it
 * is a new best. Every save goes through SaveOrSay: an empty path only logs a missing-folder line,
 * once per kind, and any other path hands the save's result to that kind's WriteReport.
 */
#include "UserProfile.h"

#include "Engine/Core/Log.h"

namespace Zorva
{
    // Only this constructor sets m_reportMissingFolders, so a profile made with no folders stays
    // silent when it cannot save.
    UserProfile::UserProfile(const std::string& configDir, const std::string& dataDir)
        : m_settingsPath(configDir.empty() ? "" : configDir + "/settings.ini"),
          m_recordsPath(dataDir.empty() ? "" : dataDir + "/records.txt"),
          m_reportMissingFolders(true)
    {
    }

    namespace
    {
        // One console line per damaged line of the report, each ending in what the game does instead.
        void LogEachLine(const char* tag, const std::string& report, const char* instead)
        {
            // Splits the report at each '\n' and logs every piece with the fallback appended.
            // "a\nb" gives two lines, a trailing '\n' adds none, and an empty report logs nothing.
            size_t start = 0;
            while (start < report.size())
            {
                size_t end = report.find('\n', start);
                if (end == std::string::npos)
                    end = report.size();
                Log(tag, "%s; %s", report.substr(start, end - start).c_str(), instead);
                start = end + 1;
            }
        }
    }

    void UserProfile::Load()
    {
        std::string error;
        if (!m_settingsPath.empty())
        {
            const FileLoad load = LoadUserSettings(m_settingsPath, &m_settings, &error);
            if (load == FileLoad::Damaged)
                Log("Settings", "%s; using the defaults", error.c_str());
            else if (load == FileLoad::Partly)
                LogEachLine("Settings", error, "using its default");
        }
        // Starts each file's report empty, so no message from the settings load is carried into
        // the records' lines.
        error.clear();
        if (!m_recordsPath.empty())
        {
            const FileLoad load = m_records.Load(m_recordsPath, &error);
            if (load == FileLoad::Damaged)
                Log("Records", "%s; starting without records", error.c_str());
            else if (load == FileLoad::Partly)
                LogEachLine("Records", error, "leaving that record out");
            error.clear();
            // Only a partly read file is logged here; if the file could not be read at all, the
            // endless records load above has already logged that once for this same path.
            if (m_daily.Load(m_recordsPath, &error) == FileLoad::Partly)
                LogEachLine("Records", error, "leaving that record out");
            error.clear();
            if (m_matches.Load(m_recordsPath, &error) == FileLoad::Partly)
                LogEachLine("Records", error, "leaving that record out");
        }
    }

    bool UserProfile::SubmitDailyResult(const std::string& date, const MatchRecord& record)
    {
        // A result that is not a new best changes nothing on disk.
        if (!m_daily.Submit(date, record))
            return false;
        SaveRecords([this](const std::string& path, std::string* why) { return m_daily.Save(path, why); });
        return true;
    }

    bool UserProfile::SubmitMatchResult(const MatchSettings& settings, const MatchRecord& record,
                                        const std::string& date)
    {
        if (!m_matches.Submit(settings, record, date))
            return false;
        SaveRecords([this](const std::string& path, std::string* why) { return m_matches.Save(path, why); });
        return true;
    }

    template <typename TSave>
    void UserProfile::SaveOrSay(const std::string& path, const char* tag, const char* what, bool& dropReported,
                                WriteReport& report, TSave save)
    {
        // With no folder, nothing is written. dropReported is set even when nothing was logged, so
        // the line is never logged later for this kind.
        if (path.empty())
        {
            if (m_reportMissingFolders && !dropReported)
                Log(tag, "%s", what);
            dropReported = true;
            return;
        }
        std::string why;
        const FileWrite result = save(path, &why);
        // WriteReport decides what to log, so a save that keeps failing is not logged on every
        // attempt.
        report.Attempted(path, result, why);
    }

    // The endless and the daily records share one file; each keeps the other's lines.
    template <typename TSave>
    void UserProfile::SaveRecords(TSave save)
    {
        // All three record sets share this path, flag and report, so a single missing-folder line
        // covers them all.
        SaveOrSay(m_recordsPath, "Records",
                  "not saved: no folder for them (neither XDG_DATA_HOME nor HOME names one); "
                  "records last until the game ends",
                  m_recordsDropReported, m_recordsReport, save);
    }

    void UserProfile::SaveSettings()
    {
        SaveOrSay(m_settingsPath, "Settings",
                  "not saved: no folder for them (neither XDG_CONFIG_HOME nor HOME names one); "
                  "changes last until the game ends",
                  m_settingsDropReported, m_settingsReport, [this](const std::string& path, std::string* why) {
                      return SaveUserSettings(path, m_settings, why);
                  });
    }

    bool UserProfile::SubmitEndlessWave(int portals, int wave)
    {
        if (!m_records.Submit(portals, wave))
            return false;
        SaveRecords([this](const std::string& path, std::string* why) { return m_records.Save(path, why); });
        return true;
    }
}
