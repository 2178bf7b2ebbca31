#include "UserProfile.h"

#include "Engine/Core/Log.h"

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
            Log("Settings", "%s; using the defaults", error.c_str());
        error.clear();
        if (!m_recordsPath.empty() && m_records.Load(m_recordsPath, &error) == FileLoad::Damaged)
            Log("Records", "%s; starting without records", error.c_str());
    }

    void UserProfile::SaveSettings()
    {
        std::string error;
        if (!m_settingsPath.empty() && !SaveUserSettings(m_settingsPath, m_settings, &error))
            Log("Settings", "%s", error.c_str());
    }

    bool UserProfile::SubmitEndlessWave(int portals, int wave)
    {
        if (!m_records.Submit(portals, wave))
            return false;
        std::string error;
        if (!m_recordsPath.empty() && !m_records.Save(m_recordsPath, &error))
            Log("Records", "%s", error.c_str());
        return true;
    }
}
