#include "UserSettings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace Zorva
{
    namespace
    {
        std::string Trim(const std::string& text)
        {
            const size_t first = text.find_first_not_of(" \t\r");
            if (first == std::string::npos)
                return "";
            const size_t last = text.find_last_not_of(" \t\r");
            return text.substr(first, last - first + 1);
        }

        bool ParseInt(const std::string& text, int low, int high, int* value)
        {
            const char* first = text.data();
            const char* last = first + text.size();
            auto [end, ec] = std::from_chars(first, last, *value);
            return !text.empty() && ec == std::errc() && end == last && *value >= low && *value <= high;
        }

        bool ParseBool(const std::string& text, bool* value)
        {
            if (text == "true")
                *value = true;
            else if (text == "false")
                *value = false;
            else
                return false;
            return true;
        }

        const char* BoolText(bool value) { return value ? "true" : "false"; }
    }

    FileLoad ReadWholeFile(const std::string& path, std::string* text, std::string* error)
    {
        std::error_code code;
        if (!std::filesystem::exists(path, code) && !code)
            return FileLoad::Missing;
        errno = 0;
        std::ifstream file(path, std::ios::binary);
        if (!file || std::filesystem::is_directory(path, code))
        {
            *error = path + ": cannot be read (" + (errno ? std::strerror(errno) : "not a file") + ")";
            return FileLoad::Damaged;
        }
        std::ostringstream contents;
        contents << file.rdbuf();
        if (file.bad())
        {
            *error = path + ": cannot be read";
            return FileLoad::Damaged;
        }
        *text = contents.str();
        return FileLoad::Loaded;
    }

    bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error)
    {
        const std::filesystem::path target(path);
        std::error_code code;
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path(), code);
        if (code)
        {
            *error = "cannot make the folder " + target.parent_path().string() + " (" + code.message() + ")";
            return false;
        }

        std::string temporary = path + ".XXXXXX";
        const int fd = mkstemp(temporary.data());
        if (fd < 0)
        {
            *error = "cannot write " + path + " (" + std::strerror(errno) + ")";
            return false;
        }
        const char* data = text.data();
        size_t left = text.size();
        bool ok = true;
        while (ok && left > 0)
        {
            const ssize_t written = write(fd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            ok = written > 0;
            if (ok)
            {
                data += written;
                left -= static_cast<size_t>(written);
            }
        }
        const int savedErrno = errno;
        // Contents on disk before the name points at them, so a crash never leaves an empty file.
        ok = ok && fsync(fd) == 0;
        if (ok)
            fchmod(fd, 0644); // mkstemp makes it private; a settings file is an ordinary one
        ok = (close(fd) == 0) && ok;
        if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
        {
            *error = "cannot write " + path + " (" + std::strerror(ok ? errno : savedErrno) + ")";
            std::remove(temporary.c_str());
            return false;
        }
        return true;
    }

    FileLoad LoadUserSettings(const std::string& path, UserSettings* pSettings, std::string* error)
    {
        *pSettings = UserSettings();
        std::string text;
        const FileLoad read = ReadWholeFile(path, &text, error);
        if (read != FileLoad::Loaded)
            return read;

        UserSettings settings;
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line))
        {
            ++number;
            const std::string content = Trim(line.substr(0, line.find('#')));
            if (content.empty())
                continue;
            const size_t equals = content.find('=');
            bool ok = equals != std::string::npos;
            const std::string key = ok ? Trim(content.substr(0, equals)) : "";
            const std::string value = ok ? Trim(content.substr(equals + 1)) : "";
            if (ok)
            {
                if (key == "fullscreen")
                    ok = ParseBool(value, &settings.fullscreen);
                else if (key == "vsync")
                    ok = ParseBool(value, &settings.vsync);
                else if (key == "music_volume")
                    ok = ParseInt(value, 0, 100, &settings.musicVolume);
                else if (key == "effects_volume")
                    ok = ParseInt(value, 0, 100, &settings.effectsVolume);
                else if (key == "ui_scale")
                    ok = ParseInt(value, 0, 300, &settings.uiScalePercent) &&
                         (settings.uiScalePercent == 0 || settings.uiScalePercent >= 50);
                else
                    ok = !key.empty();
            }
            if (!ok)
            {
                *error = path + ": line " + std::to_string(number) + " is damaged";
                return FileLoad::Damaged;
            }
        }
        *pSettings = settings;
        return FileLoad::Loaded;
    }

    bool SaveUserSettings(const std::string& path, const UserSettings& settings, std::string* error)
    {
        std::string text = "# Zorvigil settings, written by the game's options menu.\n";
        text += std::string("fullscreen = ") + BoolText(settings.fullscreen) + "\n";
        text += std::string("vsync = ") + BoolText(settings.vsync) + "\n";
        text += "music_volume = " + std::to_string(settings.musicVolume) + "\n";
        text += "effects_volume = " + std::to_string(settings.effectsVolume) + "\n";
        text += "ui_scale = " + std::to_string(settings.uiScalePercent) + "\n";
        return WriteFileAtomically(path, text, error);
    }
}
