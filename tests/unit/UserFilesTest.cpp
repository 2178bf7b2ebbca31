// The player's files: settings and endless records, read back, damaged, and unwritable.

#include "Engine/Core/FileRead.h"
#include "Zorvigil/User/EndlessRecords.h"
#include "Zorvigil/User/KeyValueLines.h"
#include "Zorvigil/User/UserProfile.h"
#include "Zorvigil/User/UserSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace Zorva;
namespace fs = std::filesystem;

namespace
{
    // Each test works in its own folder under the gtest temporary folder, named after the suite
    // and the test. The folder is emptied before the test and removed after it, so FileCount sees
    // only what that test made.
    class UserFilesTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(pInfo->test_suite_name()) + "-" + pInfo->name();
            // For example, suite "Files/DamagedSettingsTest" with test
            // "CostOnlyTheDamagedLineAndNameIt/NoEquals" becomes
            // "Files_DamagedSettingsTest-CostOnlyTheDamagedLineAndNameIt_NoEquals", one folder
            // level instead of three.
            for (char& c : name)
                c = c == '/' ? '_' : c; // parameterised names carry a slash
            // The name is appended to TempDir() with no separator, because gtest returns that path
            // ending in one.
            m_folder = testing::TempDir() + "zorvigil-userfiles-" + name;
            // Clearing first matters when an earlier run was killed before TearDown: its leftover
            // files would otherwise change FileCount and the loads.
            fs::remove_all(m_folder);
            fs::create_directories(m_folder);
        }
        void TearDown() override { fs::remove_all(m_folder); }

        // Every location in the tests is built here with '/', so expected messages can be matched
        // against the same string the code under test was given.
        std::string Path(const std::string& name) const { return m_folder + "/" + name; }

        // Missing parent folders are created first. Binary mode writes "\r\n", byte-order marks
        // and zero bytes exactly as given. The temporary stream is closed at the end of the
        // statement, so the file is complete before the next line runs.
        void Write(const std::string& name, const std::string& text) const
        {
            fs::create_directories(fs::path(Path(name)).parent_path());
            std::ofstream(Path(name), std::ios::binary) << text;
        }

        // A read failure is a non-fatal expectation that prints the loader's message. The caller
        // still gets a string, empty on failure, and goes on.
        std::string Read(const std::string& name) const
        {
            std::string text;
            std::string error;
            EXPECT_EQ(ReadWholeFile(Path(name), &text, &error), FileLoad::Loaded) << error;
            return text;
        }

        // Only regular files count, at any depth. Empty folders made by the tests add nothing, so
        // a count proves that no temporary file was left.
        int FileCount() const
        {
            int n = 0;
            for (const auto& entry : fs::recursive_directory_iterator(m_folder))
                n += entry.is_regular_file() ? 1 : 0;
            return n;
        }

        std::string m_folder;
    };

    // Starts from the defaults and applies one change. A plain function pointer is taken, so only
    // lambdas without captures fit.
    UserSettings Changed(void (*change)(UserSettings&))
    {
        UserSettings settings;
        change(settings);
        return settings;
    }
}

// ---------------------------------------------------------------------------------------------
// Settings

TEST_F(UserFilesTest, SettingsRoundTripEveryField)
{
    // Together the cases move every field away from its default, cover each named colour-vision
    // value, and set both booleans each way.
    const UserSettings cases[] = {
        UserSettings(),
        Changed([](UserSettings& s) { s.fullscreen = true; }),
        Changed([](UserSettings& s) { s.vsync = false; }),
        Changed([](UserSettings& s) { s.musicVolume = 0, s.effectsVolume = 37; }),
        Changed([](UserSettings& s) { s.uiScalePercent = 175; }),
        Changed([](UserSettings& s) { s.colourVision = ColourVision::RedGreen; }),
        Changed([](UserSettings& s) { s.colourVision = ColourVision::BlueYellow, s.showHints = false, s.hintsSeen = 31; }),
        Changed([](UserSettings& s) { s.colourVision = ColourVision::HighContrast, s.hintsSeen = 5; }),
        Changed([](UserSettings& s) { s.fullscreen = true, s.vsync = false, s.musicVolume = 100, s.effectsVolume = 1, s.uiScalePercent = 50; }),
    };
    for (const UserSettings& settings : cases)
    {
        std::string error;
        // The nested "cfg/zorvigil" does not exist before the first save, so that save must create
        // the folders itself.
        ASSERT_EQ(SaveUserSettings(Path("cfg/zorvigil/settings.ini"), settings, &error), FileWrite::Written) << error;
        // The target starts with a music volume of 55, which no case uses. Equality afterwards
        // shows that the load overwrote it, even when the saved value is the default.
        UserSettings loaded = Changed([](UserSettings& s) { s.musicVolume = 55; });
        EXPECT_EQ(LoadUserSettings(Path("cfg/zorvigil/settings.ini"), &loaded, &error), FileLoad::Loaded) << error;
        EXPECT_TRUE(loaded == settings);
    }
    // Nine saves to one path leave exactly one file: each save replaces it, and no temporary copy
    // remains.
    EXPECT_EQ(FileCount(), 1) << "no temporary file is left behind";
}

TEST_F(UserFilesTest, MissingSettingsAreTheDefaultsWithoutAMessage)
{
    // Vsync starts off, so the equality below shows that a Missing load still resets the target to
    // the defaults.
    UserSettings loaded = Changed([](UserSettings& s) { s.vsync = false; });
    std::string error;
    EXPECT_EQ(LoadUserSettings(Path("none.ini"), &loaded, &error), FileLoad::Missing);
    EXPECT_TRUE(loaded == UserSettings());
    EXPECT_EQ(error, "");
    EXPECT_TRUE(UserSettings().vsync) << "vertical sync on by default: the menus must not keep a core busy";
}

TEST_F(UserFilesTest, UnknownKeysAndCommentsAreSkipped)
{
    // One file covers a comment line, a blank line, leading spaces, spaces around '=', a trailing
    // '#' comment, a CRLF ending, an unknown key and a line with no spaces.
    Write("s.ini", "# comment\n\n  fullscreen = true   # trailing\r\nfuture_option = 12\nmusic_volume=40\n");
    UserSettings loaded;
    std::string error;
    ASSERT_EQ(LoadUserSettings(Path("s.ini"), &loaded, &error), FileLoad::Loaded) << error;
    EXPECT_TRUE(loaded.fullscreen);
    EXPECT_EQ(loaded.musicVolume, 40);
}

TEST_F(UserFilesTest, AByteOrderMarkAndSectionLinesAreNotDamage)
{
    // Section headers, with or without inner spaces and with a trailing comment, are skipped. Keys
    // below them still apply, as the vsync and volume checks show.
    Write("s.ini", "\xEF\xBB\xBF" "fullscreen = true\n[video]\nvsync = false\n[ audio ]  # grouped by a newer game\nmusic_volume = 7\n");
    UserSettings loaded;
    std::string error;
    ASSERT_EQ(LoadUserSettings(Path("s.ini"), &loaded, &error), FileLoad::Loaded) << error;
    EXPECT_TRUE(loaded.fullscreen) << "the first key, behind the byte-order mark";
    EXPECT_FALSE(loaded.vsync);
    EXPECT_EQ(loaded.musicVolume, 7);
}

// A damaged line costs that line only: its key keeps its default, every other line is read, and
// the report names the file, the line and the key.
struct DamagedCase
{
    // This becomes the parameter's test name through the generator at the end of
    // INSTANTIATE_TEST_SUITE_P, so it must be unique and usable as an identifier.
    const char* name;
    std::string text;
    std::function<void(UserSettings&)> expected; // applied to the defaults
    std::vector<const char*> where;              // one report line each
};

// gtest prints only the case name instead of dumping the struct's bytes, which include a
// std::function.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedSettingsTest : public UserFilesTest, public testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedSettingsTest, CostOnlyTheDamagedLineAndNameIt)
{
    Write("s.ini", GetParam().text);
    // An effects volume of 3 appears in no case. A Partly load must therefore rebuild from the
    // defaults, not patch the struct it was handed.
    UserSettings loaded = Changed([](UserSettings& s) { s.effectsVolume = 3; });
    std::string error;
    EXPECT_EQ(LoadUserSettings(Path("s.ini"), &loaded, &error), FileLoad::Partly);
    UserSettings expected;
    GetParam().expected(expected);
    EXPECT_TRUE(loaded == expected) << "every valid line is kept, each damaged one is its default";

    // The report is walked one '\n'-separated line at a time, and each line must start with the
    // path and ": " and hold its fragment, in order. For TwoDamagedLines the first pass stops at
    // the first '\n' and moves start past it. The second pass finds no '\n' and sets start to
    // error.size().
    size_t start = 0;
    for (const char* where : GetParam().where)
    {
        const size_t end = error.find('\n', start);
        const std::string line = error.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_EQ(line.rfind(Path("s.ini") + ": ", 0), 0u) << line;
        EXPECT_NE(line.find(where), std::string::npos) << line;
        start = end == std::string::npos ? error.size() : end + 1;
    }
    // Any report line beyond the listed ones leaves start short of the end.
    EXPECT_EQ(start, error.size()) << "one report line per damaged line: " << error;
}

// Most cases pair the damaged line with a valid one, before or after it, and the expected lambda
// proves that line was still read. Cases with an empty lambda expect pure defaults. Binary passes
// an explicit length of 25 so that the embedded zero bytes are kept; the const char* constructor
// would stop at the first one. CutShort ends without a newline. ADamagedLineKeepsTheValueBeforeIt
// shows that a bad repeat leaves the earlier value in place.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSettingsTest,
    testing::Values(
        DamagedCase{"NoEquals", "fullscreen true\nvsync = false\n", [](UserSettings& s) { s.vsync = false; },
                    {"line 1 is damaged"}},
        DamagedCase{"BadBool", "vsync = false\nfullscreen = yes\n", [](UserSettings& s) { s.vsync = false; },
                    {"line 2 (fullscreen) is damaged"}},
        DamagedCase{"VolumeTooHigh", "effects_volume = 20\nmusic_volume = 101\n",
                    [](UserSettings& s) { s.effectsVolume = 20; }, {"line 2 (music_volume)"}},
        DamagedCase{"VolumeNegative", "effects_volume = -5\nmusic_volume = 30\n",
                    [](UserSettings& s) { s.musicVolume = 30; }, {"line 1 (effects_volume)"}},
        DamagedCase{"VolumeNaN", "music_volume = NaN\nui_scale = 150\n", [](UserSettings& s) { s.uiScalePercent = 150; },
                    {"line 1 (music_volume)"}},
        DamagedCase{"VolumeHuge", "music_volume = 1e30\nfullscreen = true\n", [](UserSettings& s) { s.fullscreen = true; },
                    {"line 1 (music_volume)"}},
        DamagedCase{"VolumeOverflowsAnInt", "music_volume = 99999999999999999999\n", [](UserSettings&) {},
                    {"line 1 (music_volume)"}},
        DamagedCase{"VolumeNotANumber", "effects_volume = loud\n", [](UserSettings&) {}, {"line 1 (effects_volume)"}},
        DamagedCase{"VolumeWithJunk", "music_volume = 50%\n", [](UserSettings&) {}, {"line 1 (music_volume)"}},
        DamagedCase{"ScaleTooSmall", "ui_scale = 10\nvsync = false\n", [](UserSettings& s) { s.vsync = false; },
                    {"line 1 (ui_scale)"}},
        DamagedCase{"ScaleTooLarge", "ui_scale = 301\n", [](UserSettings&) {}, {"line 1 (ui_scale)"}},
        DamagedCase{"UnknownColourVision", "colour_vision = purple\nvsync = false\n",
                    [](UserSettings& s) { s.vsync = false; }, {"line 1 (colour_vision)"}},
        DamagedCase{"ColourVisionCase", "colour_vision = Red-Green\n", [](UserSettings&) {}, {"line 1 (colour_vision)"}},
        DamagedCase{"HintsSeenNegative", "hints_seen = -1\ncolour_vision = blue-yellow\n",
                    [](UserSettings& s) { s.colourVision = ColourVision::BlueYellow; }, {"line 1 (hints_seen)"}},
        DamagedCase{"ShowHintsNotABool", "show_hints = maybe\n", [](UserSettings&) {}, {"line 1 (show_hints)"}},
        DamagedCase{"MatchLengthNotOffered", "match_length = 4\nmatch_portals = 129\n",
                    [](UserSettings& s) { s.matchPortals = 129; }, {"line 1 (match_length)"}},
        DamagedCase{"MatchWithoutPortals", "match_portals = 0\nmatch_length = 21\n",
                    [](UserSettings& s) { s.matchLength = 21; }, {"line 1 (match_portals)"}},
        DamagedCase{"EmptyKey", "= 3\nmusic_volume = 12\n", [](UserSettings& s) { s.musicVolume = 12; },
                    {"line 1 is damaged"}},
        DamagedCase{"Binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\nvsync = false\n", 25),
                    [](UserSettings& s) { s.vsync = false; }, {"line 1"}},
        DamagedCase{"CutShort", "fullscreen = true\nvsync = fal", [](UserSettings& s) { s.fullscreen = true; },
                    {"line 2 (vsync)"}},
        DamagedCase{"ADamagedLineKeepsTheValueBeforeIt", "music_volume = 40\nmusic_volume = 400\n",
                    [](UserSettings& s) { s.musicVolume = 40; }, {"line 2 (music_volume)"}},
        DamagedCase{"TwoDamagedLines", "\xEF\xBB\xBFui_scale = 10\r\nfullscreen = true\r\nvsync = 1\r\n",
                    [](UserSettings& s) { s.fullscreen = true; }, {"line 1 (ui_scale)", "line 3 (vsync)"}}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(UserFilesTest, AFileOfDamageIsReportedInAFewLinesNotOnePerLine)
{
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "music_volume = loud\n";
    Write("s.ini", text);
    UserSettings loaded;
    std::string error;
    EXPECT_EQ(LoadUserSettings(Path("s.ini"), &loaded, &error), FileLoad::Partly);
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 8) << error;
    EXPECT_NE(error.find("line 8 (music_volume)"), std::string::npos) << error;
    EXPECT_EQ(error.substr(error.rfind('\n') + 1), "and 492 more damaged lines");
}

TEST_F(UserFilesTest, UnknownSettingsSurviveARewriteUnchanged)
{
    // A newer version's file: keys this one does not know, under a section of their own.
    Write("s.ini", "future_option = 12\nmusic_volume = 40\n[graphics]\nshadow-quality = ultra   # the best\n"
                   "vsync = false\n[empty]\n");
    // The file mixes an unknown key, a known key, a section holding both a foreign key and a known
    // one (vsync), and a section with nothing in it.
    UserSettings loaded;
    std::string error;
    ASSERT_EQ(LoadUserSettings(Path("s.ini"), &loaded, &error), FileLoad::Loaded) << error;
    // The volume is changed so the old "music_volume = 40" text must vanish from the rewrite
    // instead of sitting beside the new value.
    loaded.musicVolume = 55;
    for (int save = 0; save < 2; ++save) // a second rewrite carries them once, not twice
        ASSERT_EQ(SaveUserSettings(Path("s.ini"), loaded, &error), FileWrite::Written) << error;

    const std::string text = Read("s.ini");
    EXPECT_NE(text.find("\nfuture_option = 12\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n[graphics]\nshadow-quality = ultra   # the best\n"), std::string::npos) << text;
    // The first and last positions are equal only when the text occurs once. The check above
    // already showed it occurs at all.
    EXPECT_EQ(text.find("[graphics]"), text.rfind("[graphics]")) << text;
    EXPECT_EQ(text.find("future_option"), text.rfind("future_option")) << text;
    EXPECT_EQ(text.find("[empty]"), std::string::npos) << "a section left with nothing of ours to keep";
    EXPECT_EQ(text.find("music_volume = 40"), std::string::npos) << "known keys are written once, with their value";

    UserSettings again;
    ASSERT_EQ(LoadUserSettings(Path("s.ini"), &again, &error), FileLoad::Loaded) << error;
    // The foreign lines carried through do not stop the rewritten file from loading cleanly, to
    // the same values.
    EXPECT_TRUE(again == loaded);
}

TEST_F(UserFilesTest, ARewriteDropsTheDamagedLinesAndKeepsTheRest)
{
    // Two kinds of damage: a volume of 101, which is out of range, and a line with no '='.
    Write("s.ini", "music_volume = 101\nfullscreen = true\nbroken line\n");
    UserSettings loaded;
    std::string error;
    ASSERT_EQ(LoadUserSettings(Path("s.ini"), &loaded, &error), FileLoad::Partly);
    ASSERT_EQ(SaveUserSettings(Path("s.ini"), loaded, &error), FileWrite::Written) << error;
    UserSettings again;
    // Loaded rather than Partly shows that neither damaged line was written back. The volume of
    // 100 is the default the damaged line fell back to.
    ASSERT_EQ(LoadUserSettings(Path("s.ini"), &again, &error), FileLoad::Loaded) << error << Read("s.ini");
    EXPECT_TRUE(again.fullscreen) << "the player's valid setting outlives the damaged one";
    EXPECT_EQ(again.musicVolume, 100);
}

// Files a player can point anywhere: a folder, a FIFO, a device or a huge file in their place is
// refused at once, with one line naming it, and nothing of it is read.
enum class Special
{
    Folder,
    Fifo,
    LinkToDevZero,
    LinkToFifo,
    TooLarge,
};

// why is the fragment the refusal message must contain.
struct SpecialCase
{
    const char* name;
    Special kind;
    const char* why;
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

class SpecialUserFileTest : public UserFilesTest, public testing::WithParamInterface<SpecialCase>
{
protected:
    // Puts the special object at the path of the named file, creating its parent folders first.
    void Make(const std::string& name) const
    {
        const std::string path = Path(name);
        fs::create_directories(fs::path(path).parent_path());
        switch (GetParam().kind)
        {
        case Special::Folder:
            fs::create_directories(path);
            break;
        case Special::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Special::LinkToDevZero:
            // The path is a link, so the loader must follow it to find the device behind it.
            fs::create_symlink("/dev/zero", path);
            break;
        case Special::LinkToFifo:
            // The FIFO lives beside the link under a ".fifo" suffix. Opening a FIFO for reading
            // blocks until a writer appears, so a loader that opened it would hang the test.
            ASSERT_EQ(::mkfifo((path + ".fifo").c_str(), 0600), 0);
            fs::create_symlink(path + ".fifo", path);
            break;
        case Special::TooLarge:
            std::ofstream(path) << "music_volume = 20\n";
            // One byte over the limit. The file starts with a valid line, so refusing it shows the
            // size is checked before any content.
            fs::resize_file(path, MaxUserFileBytes + 1); // sparse: no disk is used
            break;
        }
    }
};

TEST_P(SpecialUserFileTest, SettingsAreRefusedUnreadWithOneLine)
{
    Make("settings.ini");
    // Vsync starts off, so the equality below shows that a Damaged load resets the target to the
    // defaults.
    UserSettings loaded = Changed([](UserSettings& s) { s.vsync = false; });
    std::string error;
    EXPECT_EQ(LoadUserSettings(Path("settings.ini"), &loaded, &error), FileLoad::Damaged);
    EXPECT_TRUE(loaded == UserSettings());
    // The message starts with the path, contains the reason, and is a single line with no newline
    // at all.
    EXPECT_EQ(error.rfind(Path("settings.ini"), 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST_P(SpecialUserFileTest, RecordsAreRefusedUnreadAndTheProfileGoesOn)
{
    Make("data/records.txt");
    // Only the records path is special here; the config folder does not exist, so the settings
    // load quietly as Missing.
    UserProfile profile(Path("config"), Path("data"));
    testing::internal::CaptureStdout();
    profile.Load();
    const std::string output = testing::internal::GetCapturedStdout();
    // The single stdout line must start with "Records: ", the path and the reason, and end with
    // the ending below.
    EXPECT_EQ(output.rfind("Records: " + Path("data/records.txt") + " " + GetParam().why, 0), 0u) << output;
    const std::string ending = "; starting without records\n";
    // An ends-with test written by hand: the length guard comes first so compare never starts
    // before the beginning of the output.
    EXPECT_TRUE(output.size() > ending.size() && output.compare(output.size() - ending.size(), ending.size(), ending) == 0)
        << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(profile.GetBestEndlessWave(1), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, SpecialUserFileTest,
                         testing::Values(SpecialCase{"Folder", Special::Folder, "is a folder"},
                                         SpecialCase{"Fifo", Special::Fifo, "is a pipe"},
                                         SpecialCase{"LinkToDevZero", Special::LinkToDevZero, "is a device"},
                                         SpecialCase{"LinkToFifo", Special::LinkToFifo, "is a pipe"},
                                         SpecialCase{"TooLarge", Special::TooLarge, "is larger than the 1 MB"}),
                         [](const testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.name); });

TEST_F(UserFilesTest, UnreadableSettingsAreDamagedNotACrash)
{
    fs::create_directories(Path("settings.ini")); // a folder where the file should be
    UserSettings loaded;
    std::string error;
    // A folder at the settings path gives Damaged, the defaults and a non-empty message.
    EXPECT_EQ(LoadUserSettings(Path("settings.ini"), &loaded, &error), FileLoad::Damaged);
    EXPECT_TRUE(loaded == UserSettings());
    EXPECT_FALSE(error.empty());
}

TEST_F(UserFilesTest, SavingIntoAnUnwritablePlaceFailsWithOneLine)
{
    // A regular file named "file" stands where a folder is needed, so creating "file/zorvigil"
    // must fail.
    Write("file", "not a folder");
    std::string error;
    EXPECT_NE(SaveUserSettings(Path("file/zorvigil/settings.ini"), UserSettings(), &error), FileWrite::Written);
    EXPECT_NE(error.find(Path("file")), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // Only "file" itself remains: the failed save left nothing behind.
    EXPECT_EQ(FileCount(), 1);

    // A folder in the way of the file itself: the rename fails and the temporary file goes.
    fs::create_directories(Path("cfg/settings.ini/inner"));
    error.clear();
    EXPECT_NE(SaveUserSettings(Path("cfg/settings.ini"), UserSettings(), &error), FileWrite::Written);
    EXPECT_FALSE(error.empty());
    // The count stays 1 because "inner" holds no files; the temporary written before the failed
    // rename has been deleted.
    EXPECT_EQ(FileCount(), 1) << "no temporary file is left behind";
}

TEST_F(UserFilesTest, SavingReplacesTheWholeFile)
{
    // The old file, 4097 bytes, is larger than any default settings file. A result under 1024
    // bytes shows that the file was replaced, not overwritten in place.
    Write("s.ini", std::string(4096, '#') + "\n");
    std::string error;
    ASSERT_EQ(SaveUserSettings(Path("s.ini"), UserSettings(), &error), FileWrite::Written) << error;
    EXPECT_LT(Read("s.ini").size(), 1024u) << "no tail of the old file stays";
}

TEST_F(UserFilesTest, ASaveRemovesTheTemporaryFilesOfAKilledOne)
{
    // The names vary in suffix length and base. Files whose suffix after "s.ini." is exactly six
    // characters and whose time is set two hours back are removed. "fresh1" keeps the current time
    // and stays. "bak" (three characters), "Ab12Cde" (seven) and the "t.ini" base also stay.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const char* name : {"s.ini.Ab12Cd", "s.ini.zzzzzz", "s.ini.fresh1", "s.ini.bak", "s.ini.Ab12Cde", "t.ini.Ab12Cd"})
    {
        Write(name, "left behind");
        if (std::string(name) != "s.ini.fresh1")
            fs::last_write_time(Path(name), old);
    }
    std::string error;
    ASSERT_EQ(SaveUserSettings(Path("s.ini"), UserSettings(), &error), FileWrite::Written) << error;
    EXPECT_FALSE(fs::exists(Path("s.ini.Ab12Cd"))) << "a temporary file of ours from a killed save";
    EXPECT_FALSE(fs::exists(Path("s.ini.zzzzzz")));
    EXPECT_TRUE(fs::exists(Path("s.ini.fresh1"))) << "perhaps another game's save in progress";
    for (const char* name : {"s.ini.bak", "s.ini.Ab12Cde", "t.ini.Ab12Cd"})
        EXPECT_TRUE(fs::exists(Path(name))) << name << " is not ours to remove";
    // Five files remain: s.ini, plus s.ini.fresh1, s.ini.bak, s.ini.Ab12Cde and t.ini.Ab12Cd.
    EXPECT_EQ(FileCount(), 5);
}

// ---------------------------------------------------------------------------------------------
// Records

TEST(EndlessRecords, KeepTheBestWavePerPortalCount)
{
    EndlessRecords records;
    // Submit returns true only for a strictly higher wave, at portal counts 1 to 8. Counts 0 and 9
    // are refused whatever the wave, and a count never submitted reads 0.
    EXPECT_TRUE(records.Submit(1, 5));
    EXPECT_FALSE(records.Submit(1, 5)) << "equal is no new record";
    EXPECT_FALSE(records.Submit(1, 4));
    EXPECT_TRUE(records.Submit(1, 9));
    EXPECT_TRUE(records.Submit(8, 2));
    EXPECT_FALSE(records.Submit(0, 50));
    EXPECT_FALSE(records.Submit(9, 50));
    EXPECT_EQ(records.GetBestWave(1), 9);
    EXPECT_EQ(records.GetBestWave(8), 2);
    EXPECT_EQ(records.GetBestWave(2), 0);
    EXPECT_EQ(records.GetBestWave(0), 0);
    EXPECT_EQ(records.GetBestWave(9), 0);
}

TEST_F(UserFilesTest, RecordsRoundTripAndSkipForeignLines)
{
    EndlessRecords records;
    records.Submit(3, 17);
    records.Submit(8, 4);
    std::string error;
    ASSERT_EQ(records.Save(Path("data/records.txt"), &error), FileWrite::Written) << error;
    // A line of an unknown kind is appended to a file the records code wrote itself.
    Write("data/records.txt", Read("data/records.txt") + "best_time 3 12.5\n");

    EndlessRecords loaded;
    // The record for 2 portals held before the load must be gone afterwards.
    loaded.Submit(2, 99);
    ASSERT_EQ(loaded.Load(Path("data/records.txt"), &error), FileLoad::Loaded) << error;
    EXPECT_EQ(loaded.GetBestWave(3), 17);
    EXPECT_EQ(loaded.GetBestWave(8), 4);
    EXPECT_EQ(loaded.GetBestWave(2), 0) << "loading replaces what was held";
}

TEST_F(UserFilesTest, ADamagedRecordsLineCostsThatRecordOnly)
{
    for (const char* text : {"endless_best_wave 3\n", "endless_best_wave 0 4\n", "endless_best_wave 9 4\n",
                             "endless_best_wave 2 -1\n", "endless_best_wave 2 5 6\n", "endless_best_wave two 5\n",
                             "endless_best_wave 2 99999999999999999999\n", "\x01\x02 garbage\n"})
    {
        Write("records.txt", std::string("\xEF\xBB\xBF" "endless_best_wave 1 7\n") + text + "[later]\nendless_best_wave 4 2\n");
        EndlessRecords loaded;
        std::string error;
        EXPECT_EQ(loaded.Load(Path("records.txt"), &error), FileLoad::Partly) << text;
        EXPECT_EQ(error.rfind(Path("records.txt") + ": line 2", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(loaded.GetBestWave(1), 7) << text;
        EXPECT_EQ(loaded.GetBestWave(4), 2) << text;

        // The next save keeps both records.
        loaded.Submit(5, 1);
        ASSERT_EQ(loaded.Save(Path("records.txt"), &error), FileWrite::Written) << error;
        EndlessRecords again;
        // Loaded rather than Partly shows that the damaged line was not saved back, while both
        // valid records and the new one were.
        ASSERT_EQ(again.Load(Path("records.txt"), &error), FileLoad::Loaded) << error;
        EXPECT_EQ(again.GetBestWave(1), 7) << text;
        EXPECT_EQ(again.GetBestWave(4), 2) << text;
        EXPECT_EQ(again.GetBestWave(5), 1) << text;
    }
}

TEST_F(UserFilesTest, ANewerVersionsRecordsSurviveASave)
{
    // The foreign best_time line must be carried through a save. The improved record replaces its
    // old line instead of being added beside it.
    Write("records.txt", "endless_best_wave 2 3\nbest_time 3 12.5\n");
    EndlessRecords records;
    std::string error;
    ASSERT_EQ(records.Load(Path("records.txt"), &error), FileLoad::Loaded) << error;
    records.Submit(2, 9);
    ASSERT_EQ(records.Save(Path("records.txt"), &error), FileWrite::Written) << error;
    const std::string text = Read("records.txt");
    EXPECT_NE(text.find("\nbest_time 3 12.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("endless_best_wave 2 9\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("endless_best_wave 2 3"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------------------------
// The profile: the files the game itself reads and writes

TEST_F(UserFilesTest, ProfileReportsADamagedSettingsLineOnceAndGoesOnWithItsDefault)
{
    Write("config/settings.ini", "vsync = maybe\n");
    UserProfile profile(Path("config"), Path("data"));
    testing::internal::CaptureStdout();
    profile.Load();
    const std::string output = testing::internal::GetCapturedStdout();
    // The exact stdout: one line with the path, the line number, the key and the fallback.
    EXPECT_EQ(output, "Settings: " + Path("config/settings.ini") + ": line 1 (vsync) is damaged; using its default\n");
    EXPECT_TRUE(profile.GetSettings() == UserSettings());

    // The next save replaces the damaged file with a good one.
    profile.GetSettings().musicVolume = 20;
    profile.SaveSettings();
    UserProfile again(Path("config"), Path("data"));
    testing::internal::CaptureStdout();
    again.Load();
    // An empty second report shows that the save wrote a clean file in place of the damaged one.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(again.GetSettings().musicVolume, 20);
}

TEST_F(UserFilesTest, ProfileKeepsEndlessRecordsAcrossRuns)
{
    {
        UserProfile profile(Path("config"), Path("data"));
        profile.Load();
        EXPECT_TRUE(profile.SubmitEndlessWave(2, 6));
        EXPECT_FALSE(profile.SubmitEndlessWave(2, 3));
    }
    UserProfile next(Path("config"), Path("data"));
    next.Load();
    EXPECT_EQ(next.GetBestEndlessWave(2), 6);
    // Submitting records wrote to the data folder only; the config folder was never created.
    EXPECT_FALSE(fs::exists(Path("config"))) << "records go to the data folder; settings were never changed";
    EXPECT_TRUE(fs::exists(Path("data/records.txt")));
}

TEST_F(UserFilesTest, ProfileWithoutFoldersWritesNothing)
{
    // A profile built with no folders writes nothing and prints nothing. Submit still returns
    // true, so records are kept in memory.
    UserProfile profile;
    testing::internal::CaptureStdout();
    profile.Load();
    profile.GetSettings().vsync = false;
    profile.SaveSettings();
    EXPECT_TRUE(profile.SubmitEndlessWave(1, 3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(FileCount(), 0);
}

TEST_F(UserFilesTest, ProfileReportsEachDamagedLineAndKeepsTheRest)
{
    Write("config/settings.ini", "music_volume = 101\nfullscreen = true\neffects_volume = -5\n");
    Write("data/records.txt", "endless_best_wave 3 4\nendless_best_wave 9 9\n");
    UserProfile profile(Path("config"), Path("data"));
    testing::internal::CaptureStdout();
    profile.Load();
    // Settings reports come before the records report, one line per damaged line. The record for 9
    // portals is damaged because the count is out of range.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Settings: " + Path("config/settings.ini") + ": line 1 (music_volume) is damaged; using its default\n"
              "Settings: " + Path("config/settings.ini") + ": line 3 (effects_volume) is damaged; using its default\n"
              "Records: " + Path("data/records.txt") + ": line 2 (endless_best_wave) is damaged; leaving that record out\n");
    EXPECT_TRUE(profile.GetSettings().fullscreen);
    EXPECT_EQ(profile.GetBestEndlessWave(3), 4);
}

TEST_F(UserFilesTest, ProfileWithNoFolderFoundSaysOnceThatChangesAreNotKept)
{
    // Each kind of file gets one notice when the profile loads, however many saves and submits
    // follow.
    UserProfile profile("", ""); // what the game makes when neither HOME nor an XDG folder is set
    testing::internal::CaptureStdout();
    profile.Load();
    // Each pass changes values so that every save has something to write.
    for (int change = 0; change < 3; ++change)
    {
        profile.GetSettings().musicVolume = 10 * change;
        profile.SaveSettings();
        profile.SubmitEndlessWave(1, change + 1);
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output,
              "Settings: not saved: no folder for them (neither XDG_CONFIG_HOME nor HOME names one); "
              "changes last until the game ends\n"
              "Records: not saved: no folder for them (neither XDG_DATA_HOME nor HOME names one); "
              "records last until the game ends\n");
    EXPECT_EQ(FileCount(), 0);
}

TEST_F(UserFilesTest, ProfileSaysInOneLineWhenSettingsCannotBeSaved)
{
    Write("config", "a file where the folder should be");
    // "config" is a regular file, so the settings folder cannot be made. The empty data path keeps
    // records out of the test.
    UserProfile profile(Path("config"), "");
    // A failed save is an error line.
    testing::internal::CaptureStderr();
    profile.SaveSettings();
    const std::string output = testing::internal::GetCapturedStderr();
    // The stderr output is a single line beginning with "Settings: ".
    EXPECT_EQ(output.rfind("Settings: ", 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}
