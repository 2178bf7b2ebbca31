// The player's files: settings and endless records, read back, damaged, and unwritable.

#include "Zorvigil/User/EndlessRecords.h"
#include "Zorvigil/User/UserProfile.h"
#include "Zorvigil/User/UserSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

using namespace Zorva;
namespace fs = std::filesystem;

namespace
{
    class UserFilesTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(pInfo->test_suite_name()) + "-" + pInfo->name();
            for (char& c : name)
                c = c == '/' ? '_' : c; // parameterised names carry a slash
            m_folder = testing::TempDir() + "zorvigil-userfiles-" + name;
            fs::remove_all(m_folder);
            fs::create_directories(m_folder);
        }
        void TearDown() override { fs::remove_all(m_folder); }

        std::string Path(const std::string& name) const { return m_folder + "/" + name; }

        void Write(const std::string& name, const std::string& text) const
        {
            fs::create_directories(fs::path(Path(name)).parent_path());
            std::ofstream(Path(name), std::ios::binary) << text;
        }

        std::string Read(const std::string& name) const
        {
            std::string text;
            std::string error;
            EXPECT_EQ(ReadWholeFile(Path(name), &text, &error), FileLoad::Loaded) << error;
            return text;
        }

        int FileCount() const
        {
            int n = 0;
            for (const auto& entry : fs::recursive_directory_iterator(m_folder))
                n += entry.is_regular_file() ? 1 : 0;
            return n;
        }

        std::string m_folder;
    };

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
    const UserSettings cases[] = {
        UserSettings(),
        Changed([](UserSettings& s) { s.fullscreen = true; }),
        Changed([](UserSettings& s) { s.vsync = false; }),
        Changed([](UserSettings& s) { s.musicVolume = 0, s.effectsVolume = 37; }),
        Changed([](UserSettings& s) { s.uiScalePercent = 175; }),
        Changed([](UserSettings& s) { s.fullscreen = true, s.vsync = false, s.musicVolume = 100, s.effectsVolume = 1, s.uiScalePercent = 50; }),
    };
    for (const UserSettings& settings : cases)
    {
        std::string error;
        ASSERT_TRUE(SaveUserSettings(Path("cfg/zorvigil/settings.ini"), settings, &error)) << error;
        UserSettings loaded = Changed([](UserSettings& s) { s.musicVolume = 55; });
        EXPECT_EQ(LoadUserSettings(Path("cfg/zorvigil/settings.ini"), &loaded, &error), FileLoad::Loaded) << error;
        EXPECT_TRUE(loaded == settings);
    }
    EXPECT_EQ(FileCount(), 1) << "no temporary file is left behind";
}

TEST_F(UserFilesTest, MissingSettingsAreTheDefaultsWithoutAMessage)
{
    UserSettings loaded = Changed([](UserSettings& s) { s.vsync = false; });
    std::string error;
    EXPECT_EQ(LoadUserSettings(Path("none.ini"), &loaded, &error), FileLoad::Missing);
    EXPECT_TRUE(loaded == UserSettings());
    EXPECT_EQ(error, "");
    EXPECT_TRUE(UserSettings().vsync) << "vertical sync on by default: the menus must not keep a core busy";
}

TEST_F(UserFilesTest, UnknownKeysAndCommentsAreSkipped)
{
    Write("s.ini", "# comment\n\n  fullscreen = true   # trailing\r\nfuture_option = 12\nmusic_volume=40\n");
    UserSettings loaded;
    std::string error;
    ASSERT_EQ(LoadUserSettings(Path("s.ini"), &loaded, &error), FileLoad::Loaded) << error;
    EXPECT_TRUE(loaded.fullscreen);
    EXPECT_EQ(loaded.musicVolume, 40);
}

struct DamagedCase
{
    const char* name;
    std::string text;
    const char* where;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedSettingsTest : public UserFilesTest, public testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedSettingsTest, GiveTheDefaultsAndOneLineSayingWhere)
{
    Write("s.ini", GetParam().text);
    UserSettings loaded = Changed([](UserSettings& s) { s.effectsVolume = 3; });
    std::string error;
    EXPECT_EQ(LoadUserSettings(Path("s.ini"), &loaded, &error), FileLoad::Damaged);
    EXPECT_TRUE(loaded == UserSettings()) << "nothing of a damaged file is used";
    EXPECT_NE(error.find(Path("s.ini")), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().where), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSettingsTest,
    testing::Values(DamagedCase{"NoEquals", "fullscreen true\n", "line 1"},
                    DamagedCase{"BadBool", "vsync = false\nfullscreen = yes\n", "line 2"},
                    DamagedCase{"VolumeTooHigh", "music_volume = 101\n", "line 1"},
                    DamagedCase{"VolumeNegative", "effects_volume = -1\n", "line 1"},
                    DamagedCase{"VolumeNotANumber", "effects_volume = loud\n", "line 1"},
                    DamagedCase{"VolumeWithJunk", "music_volume = 50%\n", "line 1"},
                    DamagedCase{"ScaleTooSmall", "ui_scale = 20\n", "line 1"},
                    DamagedCase{"ScaleTooLarge", "ui_scale = 301\n", "line 1"},
                    DamagedCase{"EmptyKey", "= 3\n", "line 1"},
                    DamagedCase{"Binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "line 1"},
                    DamagedCase{"CutShort", "fullscreen = true\nvsync = fal", "line 2"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(UserFilesTest, UnreadableSettingsAreDamagedNotACrash)
{
    fs::create_directories(Path("settings.ini")); // a folder where the file should be
    UserSettings loaded;
    std::string error;
    EXPECT_EQ(LoadUserSettings(Path("settings.ini"), &loaded, &error), FileLoad::Damaged);
    EXPECT_TRUE(loaded == UserSettings());
    EXPECT_FALSE(error.empty());
}

TEST_F(UserFilesTest, SavingIntoAnUnwritablePlaceFailsWithOneLine)
{
    Write("file", "not a folder");
    std::string error;
    EXPECT_FALSE(SaveUserSettings(Path("file/zorvigil/settings.ini"), UserSettings(), &error));
    EXPECT_NE(error.find(Path("file")), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(FileCount(), 1);

    // A folder in the way of the file itself: the rename fails and the temporary file goes.
    fs::create_directories(Path("cfg/settings.ini/inner"));
    error.clear();
    EXPECT_FALSE(SaveUserSettings(Path("cfg/settings.ini"), UserSettings(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(FileCount(), 1) << "no temporary file is left behind";
}

TEST_F(UserFilesTest, SavingReplacesTheWholeFile)
{
    Write("s.ini", std::string(4096, '#') + "\n");
    std::string error;
    ASSERT_TRUE(SaveUserSettings(Path("s.ini"), UserSettings(), &error)) << error;
    EXPECT_LT(Read("s.ini").size(), 200u) << "no tail of the old file stays";
}

// ---------------------------------------------------------------------------------------------
// Records

TEST(EndlessRecords, KeepTheBestWavePerPortalCount)
{
    EndlessRecords records;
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
    ASSERT_TRUE(records.Save(Path("data/records.txt"), &error)) << error;
    Write("data/records.txt", Read("data/records.txt") + "best_time 3 12.5\n");

    EndlessRecords loaded;
    loaded.Submit(2, 99);
    ASSERT_EQ(loaded.Load(Path("data/records.txt"), &error), FileLoad::Loaded) << error;
    EXPECT_EQ(loaded.GetBestWave(3), 17);
    EXPECT_EQ(loaded.GetBestWave(8), 4);
    EXPECT_EQ(loaded.GetBestWave(2), 0) << "loading replaces what was held";
}

TEST_F(UserFilesTest, DamagedRecordsLoadAsNone)
{
    for (const char* text : {"endless_best_wave 3\n", "endless_best_wave 0 4\n", "endless_best_wave 9 4\n",
                             "endless_best_wave 2 -1\n", "endless_best_wave 2 5 6\n", "endless_best_wave two 5\n"})
    {
        Write("records.txt", std::string("endless_best_wave 1 7\n") + text);
        EndlessRecords loaded;
        std::string error;
        EXPECT_EQ(loaded.Load(Path("records.txt"), &error), FileLoad::Damaged) << text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_EQ(loaded.GetBestWave(1), 0) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// The profile: the files the game itself reads and writes

TEST_F(UserFilesTest, ProfileReportsADamagedSettingsFileOnceAndGoesOnWithDefaults)
{
    Write("config/settings.ini", "vsync = maybe\n");
    UserProfile profile(Path("config"), Path("data"));
    testing::internal::CaptureStdout();
    profile.Load();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "Settings: " + Path("config/settings.ini") + ": line 1 is damaged; using the defaults\n");
    EXPECT_TRUE(profile.GetSettings() == UserSettings());

    // The next save replaces the damaged file with a good one.
    profile.GetSettings().musicVolume = 20;
    profile.SaveSettings();
    UserProfile again(Path("config"), Path("data"));
    testing::internal::CaptureStdout();
    again.Load();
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
    EXPECT_FALSE(fs::exists(Path("config"))) << "records go to the data folder; settings were never changed";
    EXPECT_TRUE(fs::exists(Path("data/records.txt")));
}

TEST_F(UserFilesTest, ProfileWithoutFoldersWritesNothing)
{
    UserProfile profile;
    testing::internal::CaptureStdout();
    profile.Load();
    profile.GetSettings().vsync = false;
    profile.SaveSettings();
    EXPECT_TRUE(profile.SubmitEndlessWave(1, 3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(FileCount(), 0);
}

TEST_F(UserFilesTest, ProfileSaysInOneLineWhenSettingsCannotBeSaved)
{
    Write("config", "a file where the folder should be");
    UserProfile profile(Path("config"), "");
    testing::internal::CaptureStdout();
    profile.SaveSettings();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("Settings: ", 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}
