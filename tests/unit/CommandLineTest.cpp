// Command-line options: every option, its values, and the arguments that must be refused.

#include "Zorvigil/User/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Zorva;

namespace
{
    struct AcceptedCase
    {
        std::vector<std::string> args;
        CommandLineOptions expected;
    };

    // gtest finds this overload by argument-dependent lookup and uses it to name a parameter in
    // its output, so a failing case shows its command line, for example "--size 1280x720 ",
    // instead of raw bytes.
    void PrintTo(const AcceptedCase& c, std::ostream* os)
    {
        for (const std::string& arg : c.args)
            *os << arg << ' ';
    }

    // Builds the expected options from the defaults plus one change. A captureless lambda converts
    // to this function pointer, so each case states only the fields that differ from a
    // default-constructed CommandLineOptions.
    CommandLineOptions With(void (*change)(CommandLineOptions&))
    {
        CommandLineOptions options;
        change(options);
        return options;
    }

    // Compares field by field so that a failure names the field that differs. A field added to
    // CommandLineOptions goes unchecked by every accepted case until it is listed here.
    void ExpectSame(const CommandLineOptions& actual, const CommandLineOptions& expected)
    {
        EXPECT_EQ(actual.help, expected.help);
        EXPECT_EQ(actual.version, expected.version);
        EXPECT_EQ(actual.fullscreen, expected.fullscreen);
        EXPECT_EQ(actual.vsync, expected.vsync);
        EXPECT_EQ(actual.width, expected.width);
        EXPECT_EQ(actual.height, expected.height);
        EXPECT_EQ(actual.mute, expected.mute);
        EXPECT_EQ(actual.dataDir, expected.dataDir);
        EXPECT_EQ(actual.recordPath, expected.recordPath);
        EXPECT_EQ(actual.replayPath, expected.replayPath);
    }
}

class AcceptedCommandLineTest : public testing::TestWithParam<AcceptedCase>
{
};

TEST_P(AcceptedCommandLineTest, GivesTheOptions)
{
    const CommandLineResult result = ParseCommandLine(GetParam().args);
    // An empty error string is how ParseCommandLine reports success.
    EXPECT_EQ(result.error, "");
    ExpectSame(result.options, GetParam().expected);
}

// Of --windowed and --fullscreen, the later one wins. --size takes its value as the next argument
// or after '=', accepts an upper-case X, and accepts 16384 as a side. Values keep their spaces
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Options, AcceptedCommandLineTest,
    testing::Values(
        AcceptedCase{{}, CommandLineOptions()},
        AcceptedCase{{"--help"}, With([](CommandLineOptions& o) { o.help = true; })},
        AcceptedCase{{"-h"}, With([](CommandLineOptions& o) { o.help = true; })},
        AcceptedCase{{"--version"}, With([](CommandLineOptions& o) { o.version = true; })},
        AcceptedCase{{"--fullscreen"}, With([](CommandLineOptions& o) { o.fullscreen = 1; })},
        AcceptedCase{{"--windowed"}, With([](CommandLineOptions& o) { o.fullscreen = 0; })},
        AcceptedCase{{"--windowed", "--fullscreen"}, With([](CommandLineOptions& o) { o.fullscreen = 1; })},
        AcceptedCase{{"--fullscreen", "--windowed"}, With([](CommandLineOptions& o) { o.fullscreen = 0; })},
        AcceptedCase{{"--vsync"}, With([](CommandLineOptions& o) { o.vsync = 1; })},
        AcceptedCase{{"--no-vsync"}, With([](CommandLineOptions& o) { o.vsync = 0; })},
        AcceptedCase{{"--mute"}, With([](CommandLineOptions& o) { o.mute = true; })},
        AcceptedCase{{"--size", "1280x720"}, With([](CommandLineOptions& o) { o.width = 1280, o.height = 720; })},
        AcceptedCase{{"--size=800X600"}, With([](CommandLineOptions& o) { o.width = 800, o.height = 600; })},
        AcceptedCase{{"--size", "320x16384"}, With([](CommandLineOptions& o) { o.width = 320, o.height = 16384; })},
        AcceptedCase{{"--data", "/opt/z data"}, With([](CommandLineOptions& o) { o.dataDir = "/opt/z data"; })},
        AcceptedCase{{"--data=rel/dir"}, With([](CommandLineOptions& o) { o.dataDir = "rel/dir"; })},
        AcceptedCase{{"--record", "m.journal"}, With([](CommandLineOptions& o) { o.recordPath = "m.journal"; })},
        AcceptedCase{{"--replay", "shared match.journal"},
                     With([](CommandLineOptions& o) { o.replayPath = "shared match.journal"; })},
        AcceptedCase{{"--replay=a.journal", "--record", "b.journal"}, With([](CommandLineOptions& o) {
                         // The comma operator chains the assignments into one expression statement
                         // inside the lambda.
                         o.replayPath = "a.journal", o.recordPath = "b.journal";
                     })},
        AcceptedCase{{"--mute", "--no-vsync", "--size", "1024x768", "--windowed"}, With([](CommandLineOptions& o) {
                         o.mute = true, o.vsync = 0, o.width = 1024, o.height = 768, o.fullscreen = 0;
                     })}));

struct RefusedCase
{
    std::vector<std::string> args;
    // A plain C string, which EXPECT_EQ compares by content against the std::string error.
    const char* error;
};

// Prints the expected message, so a failure names the fault being tested rather than the
// arguments.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.error; }

class RefusedCommandLineTest : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedCommandLineTest, GivesOneLineNamingTheFault)
{
    const CommandLineResult result = ParseCommandLine(GetParam().args);
    EXPECT_EQ(result.error, GetParam().error);
    // The error must be a single line, so it prints as one console line.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
    EXPECT_EQ(result.options.width, 0) << "no half-parsed size";
}

// Anything not starting with a known option is refused as unknown, including a bare word such as
// "play" and "-v". Each refused size prints the whole value in quotes. The sides are bounded at
// 320 and 16384, so 319 and 16385 fail. Signs, spaces, a third side and an eleven-digit number
// that cannot fit an int are refused too.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedCommandLineTest,
    testing::Values(
        RefusedCase{{"--bogus"}, "unknown option '--bogus'"},
        RefusedCase{{"play"}, "unknown option 'play'"},
        RefusedCase{{"-v"}, "unknown option '-v'"},
        RefusedCase{{"--mute", "--fullscreen=yes"}, "option --fullscreen takes no value"},
        RefusedCase{{"--size"}, "option --size needs a value"},
        RefusedCase{{"--data"}, "option --data needs a value"},
        RefusedCase{{"--data="}, "bad value for --data: the folder name is empty"},
        RefusedCase{{"--record"}, "option --record needs a value"},
        RefusedCase{{"--record="}, "bad value for --record: the file name is empty"},
        RefusedCase{{"--replay"}, "option --replay needs a value"},
        RefusedCase{{"--replay="}, "bad value for --replay: the file name is empty"},
        RefusedCase{{"--size", "1280"}, "bad value for --size: '1280' (expected WxH, each side 320 to 16384)"},
        RefusedCase{{"--size", "1280x"}, "bad value for --size: '1280x' (expected WxH, each side 320 to 16384)"},
        RefusedCase{{"--size", "x720"}, "bad value for --size: 'x720' (expected WxH, each side 320 to 16384)"},
        RefusedCase{{"--size", "-1280x720"}, "bad value for --size: '-1280x720' (expected WxH, each side 320 to 16384)"},
        RefusedCase{{"--size", "+1280x720"}, "bad value for --size: '+1280x720' (expected WxH, each side 320 to 16384)"},
        RefusedCase{{"--size", "1280x720x2"}, "bad value for --size: '1280x720x2' (expected WxH, each side 320 to 16384)"},
        RefusedCase{{"--size", "319x720"}, "bad value for --size: '319x720' (expected WxH, each side 320 to 16384)"},
        RefusedCase{{"--size", "1280x16385"}, "bad value for --size: '1280x16385' (expected WxH, each side 320 to 16384)"},
        RefusedCase{{"--size", "99999999999x720"},
                    "bad value for --size: '99999999999x720' (expected WxH, each side 320 to 16384)"},
        RefusedCase{{"--size", "1280 x720"}, "bad value for --size: '1280 x720' (expected WxH, each side 320 to 16384)"}));

TEST(CommandLine, UsageNamesEveryOption)
{
    const std::string usage = CommandLineUsage();
    for (const char* option :
         {"--help", "--version", "--fullscreen", "--windowed", "--size WxH", "--vsync", "--no-vsync", "--mute", "--data DIR"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The usage text must end with a line break, so it can be printed without adding one.
    EXPECT_EQ(usage.back(), '\n');
}
