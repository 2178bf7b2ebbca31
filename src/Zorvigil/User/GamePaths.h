#pragma once

#include <functional>
#include <string>

namespace Zorva
{
    // Where the game reads its assets from. Both folders are given without a trailing slash.
    struct GamePaths
    {
        std::string dataDir;   // models and sounds ("/Models/...", "/Audio/..." are appended)
        std::string shaderDir; // the two compiled shader files
        // What named the data folder: "the --data option", "ZORVIGIL_DATA" or "the game's own place".
        const char* dataFrom = "the game's own place";
    };

    // Finds the folders from the executable's own folder, so the game runs from any working
    // directory:
    //  - installed, <prefix>/bin/Zorvigil: <prefix>/share/zorvigil/{data,shaders};
    //  - installed by the Debian package, /usr/games/zorvigil: /usr/share/games/zorvigil/{data,shaders};
    //  - in the build tree, build/bin/<Config>/Zorvigil: the repository's data/ three levels up,
    //    the shaders beside the executable.
    // A --data option, then a non-empty ZORVIGIL_DATA (`dataEnv`, may be null), replace the data
    // folder. `isDirectory` is the file-system test (tests give a table).
    GamePaths ResolveGamePaths(const std::string& exeDir, const std::string& dataOption, const char* dataEnv,
                               const std::function<bool(const std::string&)>& isDirectory);

    // Empty when the data folder holds its Models folder; else the one line that says the data
    // folder was not found, where it was looked for, and how to name it (--data).
    std::string DataFolderProblem(const GamePaths& paths, const std::function<bool(const std::string&)>& isDirectory);

    // The folder of the running executable (from /proc/self/exe), or `fallback`'s folder when
    // that cannot be read. Empty when neither gives one.
    std::string ExecutableDir(const char* fallback);

    // Per-user folders after the XDG base-directory rules: $XDG_CONFIG_HOME/zorvigil or
    // $HOME/.config/zorvigil, and $XDG_DATA_HOME/zorvigil or $HOME/.local/share/zorvigil. A relative
    // XDG value is ignored, as the rules ask. Empty when no absolute folder can be found.
    std::string UserConfigDir(const char* xdgConfigHome, const char* home);
    std::string UserDataDir(const char* xdgDataHome, const char* home);
}
