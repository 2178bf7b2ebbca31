/*
 * Saves files so a reader sees either the old contents or the new. WriteFileAtomically makes the
 * folder and clears old temporaries left by killed writes. It then writes into a fresh mkstemp
 * file beside the target, syncs and closes it, and renames it over the target, removing the
 * temporary on any failure. ResultOf sorts errno values into Full or Failed. WriteReport keeps one
 * flag per kind of file, so only a change between working and failing reaches the console.
 */
#include "FileWrite.h"

#include "Log.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zorva
{
    namespace
    {
        // A write killed between mkstemp and rename leaves "<name>.XXXXXX" behind; the next write
        // of the same file removes those. Only ones a minute old: a second game saving right now
        // must not lose its file.
        void RemoveStaleTemporaries(const std::filesystem::path& target)
        {
            namespace fs = std::filesystem;
            std::error_code code;
            const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
            const std::string prefix = target.filename().string() + ".";
            const auto now = fs::file_time_type::clock::now();
            for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
            {
                const std::string name = it->path().filename().string();
                // Requires exactly six characters after "<name>.", the length of mkstemp's XXXXXX.
                // For settings.cfg, "settings.cfg.a1B2c3" matches and "settings.cfg.bak" does not.
                if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
                    continue;
                bool ours = true;
                for (size_t i = prefix.size(); i < name.size(); ++i)
                    ours = ours && (std::isalnum(static_cast<unsigned char>(name[i])) != 0);
                std::error_code statCode;
                // A symbolic link is skipped even when it points at a regular file.
                if (!ours || !it->is_regular_file(statCode) || it->is_symlink(statCode))
                    continue;
                const auto written = fs::last_write_time(it->path(), statCode);
                // Entries whose time cannot be read are kept. A failed remove is ignored; the next
                // write of this file sweeps again.
                if (!statCode && now - written > std::chrono::minutes(1))
                    fs::remove(it->path(), statCode);
            }
        }

        FileWrite ResultOf(int error)
        {
            return error == ENOSPC || error == EDQUOT || error == EFBIG ? FileWrite::Full : FileWrite::Failed;
        }

        FileWrite Fail(int error, std::string* pWhy)
        {
            if (pWhy)
                *pWhy = std::strerror(error);
            return ResultOf(error);
        }
    }

    FileWrite WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* pWhy)
    {
        const std::filesystem::path target(path);
        std::error_code code;
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path(), code);
        if (code)
        {
            if (pWhy)
                *pWhy = "cannot make the folder " + target.parent_path().string() + " (" + code.message() + ")";
            // Only a full disk or quota counts as Full here; any other failure to make the folder
            // is NoFolder.
            return code.value() == ENOSPC || code.value() == EDQUOT ? FileWrite::Full : FileWrite::NoFolder;
        }

        // Runs before mkstemp, so this write's own temporary does not exist yet when old ones are
        // swept.
        RemoveStaleTemporaries(target);
        std::string temporary = path + ".XXXXXX";
        const int fd = mkstemp(temporary.data());
        if (fd < 0)
            return Fail(errno, pWhy);
        const char* data = bytes.data();
        size_t left = bytes.size();
        int error = 0;
        while (error == 0 && left > 0)
        {
            const ssize_t written = ::write(fd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                error = written < 0 ? errno : ENOSPC;
            else
            {
                data += written;
                left -= static_cast<size_t>(written);
            }
        }
        // Contents on disk before the name points at them, so a crash never leaves an empty file.
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (error == 0)
            ::fchmod(fd, 0644); // mkstemp makes it private; these are ordinary files
        // The first error wins: a close failure counts only when nothing failed before.
        if (::close(fd) != 0 && error == 0)
            error = errno;
        // The temporary sits in the same folder as the target, so rename replaces the target in
        // one step.
        if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
            error = errno;
        if (error != 0)
        {
            std::remove(temporary.c_str());
            return Fail(error, pWhy);
        }
        return FileWrite::Written;
    }

    bool WriteReport::Attempted(const std::string& path, FileWrite result, const std::string& why)
    {
        const bool failing = result != FileWrite::Written;
        // Repeats of the current state print nothing. Full, Full, Written prints the first Full
        // and then "written again". A switch between Full and Failed is not printed either.
        if (failing == m_failing)
            return false;
        m_failing = failing;
        if (!failing)
            Log(m_tag, "%s written again", path.c_str());
        else if (result == FileWrite::Full)
            LogError(m_tag, "cannot write %s: no room (%s); the game goes on, and saves when there is room again",
                path.c_str(), why.c_str());
        else
            LogError(m_tag, "cannot write %s (%s); the game goes on, and tries again at each save", path.c_str(),
                why.c_str());
        return true;
    }
}
