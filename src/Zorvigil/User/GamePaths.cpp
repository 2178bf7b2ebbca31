/*
 * Works out the folders the game reads its data and shaders from, and the player's own folders.
 * ResolveGamePaths starts from the build-tree layout and switches to the first installed share
 * folder that exists. It then lets the option or the environment value replace the data folder
 * only. DataFolderProblem checks the result, and every path goes through Clean, so callers get one
 * form with no trailing slash.
 */
#include "GamePaths.h"

#include <filesystem>
#include <system_error>

namespace Zorva
{
    namespace
    {
        std::string Clean(const std::string& path)
        {
            // lexically_normal folds "." and ".." without reading the disk:
            // "/opt/x/bin/../share/zorvigil" becomes "/opt/x/share/zorvigil".
            std::string normal = std::filesystem::path(path).lexically_normal().string();
            // Normalising "a/b/." gives "a/b/", so a trailing '/' is stripped here; a lone "/" for
            // the root is left as it is.
            while (normal.size() > 1 && normal.back() == '/')
                normal.pop_back();
            // An empty input normalises to empty and is returned as ".", which still names the
            // working folder.
            return normal.empty() ? "." : normal;
        }

        std::string UserDir(const char* xdgHome, const char* home, const char* homeFallback)
        {
            // Only an absolute value counts; a relative or empty XDG value falls through to HOME.
            if (xdgHome && xdgHome[0] == '/')
                return Clean(std::string(xdgHome) + "/zorvigil");
            if (home && home[0] == '/')
                return Clean(std::string(home) + homeFallback + "/zorvigil");
            // Empty tells the caller there is no usable per-user folder.
            return "";
        }
    }

    GamePaths ResolveGamePaths(const std::string& exeDir, const std::string& dataOption, const char* dataEnv,
                               const std::function<bool(const std::string&)>& isDirectory)
    {
        GamePaths paths;
        // An unknown executable folder is taken to be the working folder.
        const std::string dir = exeDir.empty() ? "." : exeDir;
        // <prefix>/bin beside <prefix>/share/zorvigil, or Debian's games layout: /usr/games beside
        // /usr/share/games/zorvigil.
        paths.dataDir = Clean(dir + "/../../../data");
        paths.shaderDir = Clean(dir);
        // The first existing share folder wins, so if both layouts exist, share/zorvigil is used
        // over share/games/zorvigil.
        for (const char* place : {"/../share/zorvigil", "/../share/games/zorvigil"})
        {
            const std::string share = Clean(dir + place);
            if (isDirectory(share))
            {
                paths.dataDir = share + "/data";
                paths.shaderDir = share + "/shaders";
                break;
            }
        }
        // The option outranks the environment value, and neither of them changes shaderDir.
        if (!dataOption.empty())
        {
            paths.dataDir = Clean(dataOption);
            paths.dataFrom = "the --data option";
        }
        else if (dataEnv && dataEnv[0] != '\0')
        {
            paths.dataDir = Clean(dataEnv);
            paths.dataFrom = "ZORVIGIL_DATA";
        }
        return paths;
    }

    std::string DataFolderProblem(const GamePaths& paths, const std::function<bool(const std::string&)>& isDirectory)
    {
        // Testing for the Models folder means a data folder that exists but holds the wrong things
        // is still reported.
        if (isDirectory(paths.dataDir + "/Models"))
            return "";
        return "the data folder was not found: looked in " + paths.dataDir + " (from " + paths.dataFrom +
               ") for its Models folder; name the folder with --data DIR";
    }

    std::string ExecutableDir(const char* fallback)
    {
        std::error_code error;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        // If /proc/self/exe cannot be read, the caller's fallback path is used instead.
        if (error || exe.empty())
        {
            if (!fallback || !fallback[0])
                return "";
            // absolute() resolves a relative fallback against the current working folder.
            exe = std::filesystem::absolute(fallback, error);
            if (error)
                return "";
        }
        // parent_path drops the executable's own file name.
        return Clean(exe.parent_path().string());
    }

    std::string UserConfigDir(const char* xdgConfigHome, const char* home)
    {
        return UserDir(xdgConfigHome, home, "/.config");
    }

    std::string UserDataDir(const char* xdgDataHome, const char* home)
    {
        return UserDir(xdgDataHome, home, "/.local/share");
    }
}
