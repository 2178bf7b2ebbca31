#pragma once

#include <string>
#include <vector>

namespace Zorva
{
    // What the player asked for on the command line. Unset choices fall back to the saved settings.
    struct CommandLineOptions
    {
        bool help = false;
        bool version = false;
        int fullscreen = -1; // -1 unset, 0 windowed, 1 fullscreen
        int vsync = -1;      // -1 unset, 0 off, 1 on
        int width = 0;       // 0: unset
        int height = 0;
        bool mute = false;
        std::string dataDir; // empty: found from the executable's place
        std::string recordPath; // empty: no journal written
        std::string replayPath; // empty: start at the main menu
    };

    struct CommandLineResult
    {
        CommandLineOptions options;
        std::string error; // one line, no line break; empty when the arguments are valid
    };

    // Parses the arguments after the program name. Later choices win over earlier ones
    // ("--windowed --fullscreen" is fullscreen). Values go in the next argument or after '='.
    CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

    // The usage text, several lines, each ending in a line break.
    const char* CommandLineUsage();

    // Smallest and largest window side --size accepts.
    constexpr int MinWindowSide = 320;
    constexpr int MaxWindowSide = 16384;
}
