// Records: the best result of each match length and set of portal places (and of each daily
// challenge), kept in the records file beside the older records, and the records screen that
// lists them with "Watch" for each record's replay.

#include "HeadlessImGui.h"
#include "ScreenText.h"
#include "UiDriver.h"

#include "Zorvigil/Controls/InputKeys.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/Menus/RecordsLayer.h"
#include "Zorvigil/User/MatchRecords.h"
#include "Zorvigil/User/ReplayStore.h"
#include "Zorvigil/User/UserProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace Zorva;

namespace
{
    constexpr int Endless = MatchLength::Endless;

    // A fresh folder per test, removed afterwards.
    class RecordsFolder : public testing::Test
    {
    protected:
        RecordsFolder()
            : m_folder(testing::TempDir() + "zorvigil-records-" +
                       testing::UnitTest::GetInstance()->current_test_info()->name()),
              m_path(m_folder + "/records.txt")
        {
            std::filesystem::remove_all(m_folder);
            std::filesystem::create_directories(m_folder);
        }
        ~RecordsFolder() override { std::filesystem::remove_all(m_folder); }

        void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
        std::string Read() const
        {
            std::ifstream in(m_path);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        std::string m_folder;
        std::string m_path;
    };
}

// Each length and set of places has its own best, by the one ranking rule: a win over a loss,
// then more lives left, then the shorter match; a loss or an endless match by its wave. Only
// what the settings screen can start is kept.
TEST(MatchRecords, EachLengthAndPortalSetKeepsItsOwnBest)
{
    struct Submission
    {
        MatchSettings settings;
        MatchRecord record;
        bool kept;
    };
    const Submission submissions[] = {
        {{10, 0x15, 1}, {false, 6, 0, 9000}, true},
        {{10, 0x15, 2}, {false, 5, 0, 100}, false},     // an earlier wave
        {{10, 0x15, 3}, {true, 10, 4, 50000}, true},    // a win beats the loss
        {{10, 0x15, 4}, {true, 10, 4, 50000}, false},   // equal: the record stands
        {{10, 0x15, 5}, {true, 10, 4, 49000}, true},    // same lives, shorter
        {{10, 0x15, 6}, {true, 10, 9, 70000}, true},    // more lives, however long
        {{10, 0x15, 7}, {false, 10, 0, 100}, false},    // a loss never beats a win
        {{10, 0x16, 8}, {false, 2, 0, 100}, true},      // other places: a record of its own
        {{20, 0x15, 9}, {false, 1, 0, 100}, true},      // another length: one of its own
        {{Endless, 0x01, 1}, {false, 12, 0, 9000}, true},
        {{Endless, 0x01, 2}, {false, 11, 0, 99999}, false},
        {{Endless, 0x01, 3}, {false, 13, 0, 10}, true},
        {{7, 0x01, 1}, {false, 13, 0, 10}, false},      // no such length
        {{5, 0, 1}, {false, 13, 0, 10}, false},         // no portal
        {{5, 0x100, 1}, {false, 13, 0, 10}, false},     // no ninth place
    };
    MatchRecords records;
    for (const Submission& s : submissions)
        EXPECT_EQ(records.Submit(s.settings, s.record, "2026-12-14"), s.kept)
            << s.settings.winCondition << " " << s.settings.portalLocations << " seed " << s.settings.seed;
    EXPECT_FALSE(records.Submit({5, 1, 0}, {true, 5, 3, 10}, "14-12-2026")) << "not a date";
    EXPECT_EQ(records.All().size(), 4u);
    const MatchRecords::Entry* pTen = records.Get(10, 0x15);
    ASSERT_NE(pTen, nullptr);
    EXPECT_TRUE(pTen->record.won);
    EXPECT_EQ(pTen->record.lives, 9);
    ASSERT_NE(records.Get(Endless, 0x01), nullptr);
    EXPECT_EQ(records.Get(Endless, 0x01)->record.wave, 13);
}

// A records file of an older version (endless and daily lines only) reads whole, and the new
// lines are written beside its lines without touching them.
TEST_F(RecordsFolder, AnOlderFileReadsAndKeepsItsLinesBesideTheNewOnes)
{
    const std::string older = "# Zorvigil records\nendless_best_wave 2 9\ndaily_best 2026-12-13 lost 4 0 5000\n";
    Write(older);
    UserProfile profile("", m_folder);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    profile.Load();
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "") << "nothing to report in an older file";
    EXPECT_TRUE(profile.GetMatchRecords().All().empty());
    EXPECT_EQ(profile.GetBestEndlessWave(2), 9);

    EXPECT_TRUE(profile.SubmitMatchResult({5, 0x11, 3}, {true, 5, 17, 30000}, "2026-12-14"));
    EXPECT_NE(Read().find("match_best 5 17 won 5 17 30000 2026-12-14\n"), std::string::npos) << Read();
    EXPECT_NE(Read().find("endless_best_wave 2 9\n"), std::string::npos) << Read();
    EXPECT_NE(Read().find("daily_best 2026-12-13 lost 4 0 5000\n"), std::string::npos) << Read();

    UserProfile reloaded("", m_folder);
    reloaded.Load();
    ASSERT_NE(reloaded.GetMatchRecords().Get(5, 0x11), nullptr);
    EXPECT_EQ(reloaded.GetMatchRecords().Get(5, 0x11)->record.lives, 17);
    EXPECT_EQ(reloaded.GetMatchRecords().Get(5, 0x11)->date, "2026-12-14");
    ASSERT_NE(reloaded.GetDailyBest("2026-12-13"), nullptr);
}

// A damaged line costs that record only, each named in one console line; a file that is no file
// leaves no records and does not stop the game.
TEST_F(RecordsFolder, ADamagedLineCostsThatRecordOnly)
{
    Write("match_best 5 17 won 5 17 30000 2026-12-14\n"
          "match_best 7 17 won 5 17 30000 2026-12-14\n"      // no such length
          "match_best 5 0 lost 5 0 300 2026-12-14\n"         // no portal
          "match_best 5 300 lost 5 0 300 2026-12-14\n"       // past the eight places
          "match_best 21 1 won 5 3 300 2026-12-14\n"         // endless is never won
          "match_best 10 1 lost 5 0 300 2026-14-01\n"        // no such month
          "match_best 10 2 lost 5 0 300\n"                   // no date
          "match_best 10 3 lost -5 0 300 2026-12-14\n"       // a negative wave
          "match_best 10 4 lost 5 0 999999999999 2026-12-14\n" // past eight hours
          "match_best 10 5 lost 5 0 300 2026-12-14 extra\n"
          "match_best 21 1 lost 30 0 300 2026-12-14\n"
          "endless_best_wave 1 4\n");
    MatchRecords records;
    std::string error;
    EXPECT_EQ(records.Load(m_path, &error), FileLoad::Partly);
    EXPECT_EQ(records.All().size(), 2u);
    EXPECT_NE(records.Get(5, 17), nullptr);
    EXPECT_NE(records.Get(Endless, 1), nullptr);
    // The report names eight lines and counts the rest.
    for (int line = 2; line <= 9; ++line)
        EXPECT_NE(error.find("line " + std::to_string(line) + " "), std::string::npos) << line << "\n" << error;
    EXPECT_NE(error.find("and 1 more damaged line"), std::string::npos) << error;
    EXPECT_EQ(error.find("line 12"), std::string::npos) << "the endless line is not this reader's";

    UserProfile profile("", m_folder);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    profile.Load();
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (char c : said)
        lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 9u) << said;

    std::filesystem::remove(m_path);
    std::filesystem::create_directories(m_path); // a folder where the file should be
    EXPECT_EQ(records.Load(m_path, &error), FileLoad::Damaged);
    EXPECT_TRUE(records.All().empty());
}

// The records screen: the daily challenges first, newest first, then each length and set of
// places; "Watch" opens a record's replay in the viewer and is greyed where the replay is gone;
// "Go back" and Escape return to the main menu.
TEST_F(RecordsFolder, TheScreenListsEachRecordAndWatchesThoseWithAReplay)
{
    UserProfile profile("", m_folder);
    ASSERT_TRUE(profile.SubmitDailyResult("2026-12-13", {false, 4, 0, 5000}));
    ASSERT_TRUE(profile.SubmitDailyResult("2026-12-14", {true, 5, 30, 40000}));
    ASSERT_TRUE(profile.SubmitMatchResult({10, 0x05, 1}, {false, 7, 0, 20000}, "2026-12-12"));
    ASSERT_TRUE(profile.SubmitMatchResult({Endless, 0x80, 1}, {false, 12, 0, 90000}, "2026-12-11"));
    ReplayStore store(m_folder + "/replays");
    // Only the older daily challenge and the endless record have their replays.
    std::filesystem::create_directories(m_folder + "/replays/records");
    for (const std::string& name : {DailyRecordName("2026-12-13"), MatchRecordName(Endless, 0x80)})
        std::ofstream(store.RecordReplayPath(name)) << "zorvigil-journal 1\n";

    LayerState state;
    RecordsLayer records(&state, &store);
    records.SetUserProfile(&profile);
    Zorva::Test::HeadlessImGui ui(1280.0f, 800.0f);
    ui.IO().KeyMap[ImGuiKey_Escape] = InputKeys::Escape;
    testing::internal::CaptureStdout();
    records.Enter({});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switched to RecordsLayer\n");

    struct Expected
    {
        const char* match;
        const char* result;
        const char* date;
        bool watch;
    };
    const Expected rows[] = {
        {"Daily challenge 2026-12-14", "Won: 30 lives left, 11:06", "2026-12-14", false},
        {"Daily challenge 2026-12-13", "Lost at wave 4", "2026-12-13", true},
        {"10 waves, P1 P3", "Lost at wave 7", "2026-12-12", false},
        {"Endless, P8", "Reached wave 12", "2026-12-11", true},
    };
    ASSERT_EQ(records.GetRows().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        EXPECT_EQ(records.GetRows()[i].match, rows[i].match) << i;
        EXPECT_EQ(records.GetRows()[i].result, rows[i].result) << i;
        EXPECT_EQ(records.GetRows()[i].date, rows[i].date) << i;
        EXPECT_EQ(!records.GetRows()[i].replayPath.empty(), rows[i].watch) << i;
    }

    Zorva::Test::UiDriver driver(
        [&](float dt) {
            ui.BeginFrame(dt);
            records.Update(dt);
            records.Render(dt);
            ui.EndFrame();
        },
        Zorva::Test::ClickPacing{});
    driver.Frames(2);
    for (const Expected& row : rows)
        EXPECT_TRUE(driver.Shows(row.match)) << row.match;
    std::vector<Zorva::Test::ScreenTextRun> watch = driver.Text().FindAll("Watch");
    ASSERT_EQ(watch.size(), std::size(rows));
    driver.ClickAt(watch[0].Centre());
    EXPECT_EQ(state.requested, MainMenu) << "greyed: no replay to watch";
    driver.ClickAt(watch[3].Centre());
    EXPECT_EQ(state.requested, ReplayViewer);
    LayerSwitch leave;
    leave.from = Records;
    leave.to = ReplayViewer;
    records.Leave(leave);
    EXPECT_EQ(leave.replayPath, store.RecordReplayPath(MatchRecordName(Endless, 0x80)));

    state.requested = Records;
    ASSERT_TRUE(driver.Click("Go back"));
    EXPECT_EQ(state.requested, MainMenu);
    state.requested = Records;
    driver.PressKey(InputKeys::Escape);
    EXPECT_EQ(state.requested, MainMenu);
}
