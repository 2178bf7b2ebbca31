// Where the game finds its data and shaders, and the player's own folders.

#include "Zorvigil/User/GamePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>

using namespace Zorva;

namespace
{
    // One row of the path table: the executable's folder, the folders the fake file system says
    // exist, the --data option and environment value handed in, and the data and shader folders
    // expected back.
    struct PathCase
    {
        const char* name;
        const char* exeDir;
        // The test's lambda reports a path as a directory only if it is in this set exactly as
        // spelt. So in "Installed" only the install root exists, yet the expected data folder is
        // that root plus "/data".
        std::set<std::string> folders; // the folders that exist
        // An empty string stands for no option. "OptionWins" shows a trailing slash is dropped:
        // "/mnt/mods/" comes back as "/mnt/mods".
        const char* dataOption;
        const char* dataEnv; // null: unset
        const char* dataDir;
        const char* shaderDir;
    };

    // Lets gtest print a failing parameter as its case name rather than as raw bytes. It is found
    // by argument-dependent lookup because it sits in the same namespace as PathCase.
    void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
}

class GamePathsTest : public testing::TestWithParam<PathCase>
{
};

TEST_P(GamePathsTest, FindsDataAndShaders)
{
    const PathCase& c = GetParam();
    // The same folder set answers every directory question ResolveGamePaths asks, so only the
    // listed folders count as present.
    const GamePaths paths = ResolveGamePaths(c.exeDir, c.dataOption, c.dataEnv,
                                             [&](const std::string& path) { return c.folders.count(path) > 0; });
    EXPECT_EQ(paths.dataDir, c.dataDir);
    EXPECT_EQ(paths.shaderDir, c.shaderDir);
}

// The name generator turns each case's name into the test's suffix, so names must stay unique and
// be plain identifiers. "PrefixLayoutBeforeGames" pins that share/zorvigil is chosen over
// share/games/zorvigil when both exist. "OptionWins" and "EnvironmentWhenNoOption" show the data
// source changing while shaders still come from the install. "EnvironmentInBuildTree" has no
// folders at all: data comes from the environment and shaders from the executable's folder.
INSTANTIATE_TEST_SUITE_P(
    Places, GamePathsTest,
    testing::Values(
        PathCase{"BuildTree", "/home/p/z/build/bin/Release", {"/home/p/z/data"}, "", nullptr, "/home/p/z/data",
                 "/home/p/z/build/bin/Release"},
        PathCase{"Installed", "/opt/zv/bin", {"/opt/zv/share/zorvigil"}, "", nullptr, "/opt/zv/share/zorvigil/data",
                 "/opt/zv/share/zorvigil/shaders"},
        PathCase{"InstalledUsr", "/usr/bin", {"/usr/share/zorvigil"}, "", nullptr, "/usr/share/zorvigil/data",
                 "/usr/share/zorvigil/shaders"},
        PathCase{"DebianGames", "/usr/games", {"/usr/share/games/zorvigil"}, "", nullptr,
                 "/usr/share/games/zorvigil/data", "/usr/share/games/zorvigil/shaders"},
        PathCase{"PrefixLayoutBeforeGames", "/opt/zv/bin", {"/opt/zv/share/zorvigil", "/opt/zv/share/games/zorvigil"},
                 "", nullptr, "/opt/zv/share/zorvigil/data", "/opt/zv/share/zorvigil/shaders"},
        PathCase{"TrailingSlash", "/opt/zv/bin/", {"/opt/zv/share/zorvigil"}, "", nullptr,
                 "/opt/zv/share/zorvigil/data", "/opt/zv/share/zorvigil/shaders"},
        PathCase{"OptionWins", "/opt/zv/bin", {"/opt/zv/share/zorvigil"}, "/mnt/mods/", "/env/data", "/mnt/mods",
                 "/opt/zv/share/zorvigil/shaders"},
        PathCase{"EnvironmentWhenNoOption", "/opt/zv/bin", {"/opt/zv/share/zorvigil"}, "", "/env/data", "/env/data",
                 "/opt/zv/share/zorvigil/shaders"},
        PathCase{"EmptyEnvironmentIgnored", "/opt/zv/bin", {"/opt/zv/share/zorvigil"}, "", "",
                 "/opt/zv/share/zorvigil/data", "/opt/zv/share/zorvigil/shaders"},
        PathCase{"EnvironmentInBuildTree", "/r/build/bin/Debug", {}, "", "/d", "/d", "/r/build/bin/Debug"}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// A data folder that is not there is said in one line naming where it was looked for, what named
// that place, and --data.
TEST(GamePaths, AMissingDataFolderIsSaidWithWhereItLookedAndTheOption)
{
    struct Case
    {
        const char* what;
        const char* dataOption;
        const char* dataEnv;
        std::set<std::string> folders;
        // The expected line is compared against DataFolderProblem's string, so any change to its
        // wording must be made here too.
        const char* line; // empty: found
    };
    // A data folder counts as found only if its Models subfolder exists. In the "--data" case
    // /mods exists and /r/data/Models exists too, but the problem is still reported: a named
    // folder is not replaced by the fallback. From /r/build/bin/Release the fallback is /r/data.
    const Case cases[] = {
        {"found beside the build", "", nullptr, {"/r/data/Models"}, ""},
        {"none beside the executable", "", nullptr, {},
         "the data folder was not found: looked in /r/data (from the game's own place) for its Models folder; "
         "name the folder with --data DIR"},
        {"--data names a folder without models", "/mods", nullptr, {"/mods", "/r/data/Models"},
         "the data folder was not found: looked in /mods (from the --data option) for its Models folder; "
         "name the folder with --data DIR"},
        {"the environment names a missing one", "", "/gone", {"/r/data/Models"},
         "the data folder was not found: looked in /gone (from ZORVIGIL_DATA) for its Models folder; "
         "name the folder with --data DIR"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto isDirectory = [&](const std::string& path) { return c.folders.count(path) > 0; };
        const GamePaths paths = ResolveGamePaths("/r/build/bin/Release", c.dataOption, c.dataEnv, isDirectory);
        // DataFolderProblem gets the same isDirectory as the resolution, so its Models check sees
        // the same fake folders.
        EXPECT_EQ(DataFolderProblem(paths, isDirectory), c.line);
    }
}

TEST(GamePaths, ExecutableDirIsThisTestsFolderWhateverTheWorkingDirectory)
{
    // The working directory is saved so it can be restored. Otherwise every later test in the
    // binary would run from "/".
    const std::string before = std::filesystem::current_path().string();
    const std::string fromHere = ExecutableDir(nullptr);
    ASSERT_EQ(chdir("/"), 0);
    const std::string fromRoot = ExecutableDir(nullptr);
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(fromHere, fromRoot);
    // This check uses the real file system: the folder must hold this test binary itself.
    EXPECT_TRUE(std::filesystem::exists(fromHere + "/GamePathsTest"));
}

// One row for the user folders: the XDG value and home value handed in, and the config and data
// folders expected back.
struct UserDirCase
{
    const char* name;
    const char* xdg;
    const char* home;
    const char* configDir;
    const char* dataDir;
};

void PrintTo(const UserDirCase& c, std::ostream* os) { *os << c.name; }

class UserDirTest : public testing::TestWithParam<UserDirCase>
{
};

TEST_P(UserDirTest, FollowsTheBaseDirectoryRules)
{
    const UserDirCase& c = GetParam();
    // The same xdg value goes to both functions, so a single case checks both the config rule and
    // the data rule.
    EXPECT_EQ(UserConfigDir(c.xdg, c.home), c.configDir);
    EXPECT_EQ(UserDataDir(c.xdg, c.home), c.dataDir);
}

// An absolute XDG value is used with "/zorvigil" appended. An empty or relative one falls back to
// home's .config and .local/share. A trailing slash on home is not doubled. With no usable home,
// meaning null or relative, both results are empty strings.
INSTANTIATE_TEST_SUITE_P(
    Rules, UserDirTest,
    testing::Values(UserDirCase{"Xdg", "/x", "/home/p", "/x/zorvigil", "/x/zorvigil"},
                    UserDirCase{"HomeFallback", nullptr, "/home/p", "/home/p/.config/zorvigil",
                                "/home/p/.local/share/zorvigil"},
                    UserDirCase{"EmptyXdg", "", "/home/p/", "/home/p/.config/zorvigil", "/home/p/.local/share/zorvigil"},
                    UserDirCase{"RelativeXdgIgnored", "cfg", "/home/p", "/home/p/.config/zorvigil",
                                "/home/p/.local/share/zorvigil"},
                    UserDirCase{"Nothing", nullptr, nullptr, "", ""},
                    UserDirCase{"RelativeHome", nullptr, "home", "", ""}),
    [](const testing::TestParamInfo<UserDirCase>& info) { return std::string(info.param.name); });
