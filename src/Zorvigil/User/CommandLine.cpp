/*
 * Turns the argument list into CommandLineOptions one argument at a time, and stops at the first
 * error with the options set so far left in the result. Options that take a value read it after
 * '=' or from the next argument. --size goes through ParseSize and ParseSide, which check the WxH
 * shape and each side's range.
 */
#include "CommandLine.h"

#include <charconv>

namespace Zorva
{
    namespace
    {
        // The leading-digit check turns away a sign or a blank before from_chars sees them. end ==
        // last turns away trailing text ("1280px"), and the range test turns away "100". A parsed
        // side is written to *side even when it then fails the range test.
        bool ParseSide(const std::string& text, int* side)
        {
            const char* first = text.data();
            const char* last = text.data() + text.size();
            if (first == last || *first < '0' || *first > '9')
                return false;
            auto [end, ec] = std::from_chars(first, last, *side);
            return ec == std::errc() && end == last && *side >= MinWindowSide && *side <= MaxWindowSide;
        }

        // "1280x720" (or with a capital X).
        bool ParseSize(const std::string& text, int* width, int* height)
        {
            // Splits at the first x, so "1280x720x1" gives "1280" and "720x1", and ParseSide
            // rejects the second; "x720" fails on the empty width.
            const size_t x = text.find_first_of("xX");
            if (x == std::string::npos)
                return false;
            return ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
        }
    }

    const char* CommandLineUsage()
    {
        return "Usage: Zorvigil [options]\n"
               "  --help            print this help and exit\n"
               "  --version         print the version and exit\n"
               "  --fullscreen      start in fullscreen (F11 switches while playing)\n"
               "  --windowed        start in a window\n"
               "  --size WxH        window size in pixels, e.g. 1280x720\n"
               "  --vsync           wait for the display's refresh (the default)\n"
               "  --no-vsync        do not wait for the display's refresh\n"
               "  --mute            no sound and no sound device needed\n"
               "  --data DIR        read the models and sounds from DIR\n"
               "  --record FILE     write each ended match's journal to FILE (MatchRun --replay plays it)\n"
               "  --replay FILE     watch the replay in FILE (a match's journal) instead of the main menu\n"
               "Settings are kept in $XDG_CONFIG_HOME/zorvigil (default ~/.config/zorvigil), records in\n"
               "$XDG_DATA_HOME/zorvigil (default ~/.local/share/zorvigil). ZORVIGIL_DATA=DIR works as --data.\n";
    }

    CommandLineResult ParseCommandLine(const std::vector<std::string>& args)
    {
        CommandLineResult result;
        CommandLineOptions& options = result.options;
        for (size_t i = 0; i < args.size(); ++i)
        {
            std::string name = args[i];
            std::string value;
            bool hasValue = false;
            const size_t equals = name.find('=');
            // Only an argument starting with "--" is split, at its first '=': "--data=a=b" gives
            // the value "a=b", while "-h=1" stays whole and ends up as an unknown option.
            if (name.rfind("--", 0) == 0 && equals != std::string::npos)
            {
                value = name.substr(equals + 1);
                name = name.substr(0, equals);
                hasValue = true;
            }

            const bool takesValue = name == "--size" || name == "--data" || name == "--record" || name == "--replay";
            // This is checked before the name is matched, so an unknown "--foo=1" is reported as
            // taking no value rather than as unknown.
            if (!takesValue && hasValue)
            {
                result.error = "option " + name + " takes no value";
                return result;
            }
            if (takesValue && !hasValue)
            {
                // When the value is missing the next argument is always taken, even if it starts
                // with "--": "--data --mute" sets dataDir to "--mute".
                if (i + 1 >= args.size())
                {
                    result.error = "option " + name + " needs a value";
                    return result;
                }
                value = args[++i];
            }

            if (name == "--help" || name == "-h")
                options.help = true;
            else if (name == "--version")
                options.version = true;
            else if (name == "--fullscreen")
                options.fullscreen = 1;
            else if (name == "--windowed")
                options.fullscreen = 0;
            else if (name == "--vsync")
                options.vsync = 1;
            else if (name == "--no-vsync")
                options.vsync = 0;
            else if (name == "--mute")
                options.mute = true;
            else if (name == "--size")
            {
                if (!ParseSize(value, &options.width, &options.height))
                {
                    result.error = "bad value for --size: '" + value + "' (expected WxH, each side " +
                                   std::to_string(MinWindowSide) + " to " + std::to_string(MaxWindowSide) + ")";
                    // The width may already be written when only the height failed, so both are
                    // cleared to leave the size unset.
                    options.width = options.height = 0;
                    return result;
                }
            }
            else if (name == "--data")
            {
                // An empty value can come only from the '=' form ("--data=") or an empty next
                // argument.
                if (value.empty())
                {
                    result.error = "bad value for --data: the folder name is empty";
                    return result;
                }
                options.dataDir = value;
            }
            else if (name == "--record")
            {
                if (value.empty())
                {
                    result.error = "bad value for --record: the file name is empty";
                    return result;
                }
                options.recordPath = value;
            }
            else if (name == "--replay")
            {
                if (value.empty())
                {
                    result.error = "bad value for --replay: the file name is empty";
                    return result;
                }
                options.replayPath = value;
            }
            else
            {
                // Here args[i] always equals name, because an unsplit argument keeps its text and
                // a split one was rejected above.
                result.error = "unknown option '" + args[i] + "'";
                return result;
            }
        }
        return result;
    }
}
