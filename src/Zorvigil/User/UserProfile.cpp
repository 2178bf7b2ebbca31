#include "UserProfile.h"

#include <cstdio>

namespace Zorva
{
    UserProfile::UserProfile(const std::string& configDir, const std::string& dataDir)
        : m_settingsPath(configDir.empty() ? "" : configDir + "/settings.ini"),
          m_recordsPath(dataDir.empty() ? "" : dataDir + "/records.txt")
    {
    }

    void UserProfile::Load()
    {
        std::string error;
        if (!m_settingsPath.empty() && LoadUserSettings(m_settingsPath, &m_settings, &error) == FileLoad::Damaged)
            std::printf("Settings: %s; using the defaults\n", error.c_str());
        error.clear();
        if (!m_recordsPath.empty() && m_records.Load(m_recordsPath, &error) == FileLoad::Damaged)
            std::printf("Records: %s; starting without records\n", error.c_str());
    }

    void UserProfile::SaveSettings()
    {
        std::string error;
        if (!m_settingsPath.empty() && !SaveUserSettings(m_settingsPath, m_settings, &error))
            std::printf("Settings: %s\n", error.c_str());
    }

    bool UserProfile::SubmitEndlessWave(int portals, int wave)
    {
        if (!m_records.Submit(portals, wave))
            return false;
        std::string error;
        if (!m_recordsPath.empty() && !m_records.Save(m_recordsPath, &error))
            std::printf("Records: %s\n", error.c_str());
        return true;
    }
}
