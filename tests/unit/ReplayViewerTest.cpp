// Watching a replay: the recorded match plays again in the game layer to the recorded end at
// every speed, jumps land on the recorded start of each wave, and nothing the viewer does
// reaches the match. Also the replay list's actions and the replays the game keeps.
//
// [SECTION] A recorded match and the viewer on the application's frame
// [SECTION] Playing and jumping
// [SECTION] Commands refused
// [SECTION] Kept by the game, chosen in the list

#include "MatchDriver.h"
#include "HeadlessMatch.h"
#include "ScreenText.h"
#include "UiDriver.h"

#include "Zorvigil/Game/ReplayViewerLayer.h"
#include "Zorvigil/Match/ReplayPlayback.h"
#include "Zorvigil/Menus/ReplayListLayer.h"
#include "Zorvigil/User/ReplayStore.h"
#include "Zorvigil/User/UserProfile.h"

#include "Engine/InterfaceLayout.h"
#include "Engine/NullAudioEngine.h"
#include "Zorvigil/Hud/HudLayout.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    // [SECTION] A recorded match and the viewer on the application's frame

    using Command = PlayerCommand::Type;

    // A two-wave match (lost) with purchases, an upgrade, a sale and the menu commands, played
    // headless as MatchRun records it.
    const Journal& RecordedMatch()
    {
        static const Journal journal = [] {
            PhysicsEngine physics;
            NullAudioEngine audio;
            const Resources resources = StartupResources();
            Match match(&physics, &audio, &resources);
            match.Start(MatchSettings{MatchLength::TwoWaves, 16, 11});
            match.Schedule(0, {Command::Place, TowerKind::Archer, {8, 1}, false});
            match.Schedule(0, {Command::Place, TowerKind::Canon, {12, 0}, false});
            match.Schedule(0, {Command::Buy, TowerKind::Archer});
            match.Schedule(0, {Command::Place, TowerKind::Archer, {8, -1}, true});
            match.Schedule(700, {Command::Select, 0, {8, 1}});
            match.Schedule(1500, {Command::Upgrade, 0, {8, 1}});
            match.Schedule(1501, {Command::Deselect});
            match.Schedule(2600, {Command::Sell, 0, {8, -1}});
            match.Schedule(2600, {Command::Place, TowerKind::Canon, {-8, 2}, false});
            while (match.Step() && match.GetStepCount() < 60 * 60 * 10)
            {
            }
            return match.FinishJournal();
        }();
        return journal;
    }

    // The viewer as the application's screen, on the match driver's game layer.
    struct Viewing
    {
        struct ViewerScreen : Screen
        {
            ViewerScreen(Application* pApplication, Layer* pLayer) : Screen(pApplication), pLayer(pLayer) {}
            bool Init() override { return true; }
            void Shutdown() override {}
            void Update(float dt) override { pLayer->Update(dt); }
            void Render(float dt) override { pLayer->Render(dt); }
            Layer* pLayer;
        };

        explicit Viewing(float width = 1024.0f, float height = 768.0f, float uiScale = 1.0f)
            : driver(width, height, uiScale), viewer(&driver.App(), &driver.State(), &driver.Layer()),
              screen(&driver.App(), &viewer)
        {
            driver.App().SetScreen(&screen);
            driver.State().requested = driver.State().active = ReplayViewer;
        }

        void Frame(float dt = Match::StepSeconds) { driver.App().RunFrame(dt); }
        // Frames until the replay ends; false when maxFrames pass first.
        bool PlayToEnd(int maxFrames, float dt = Match::StepSeconds)
        {
            for (int i = 0; i < maxFrames && !viewer.IsFinished(); ++i)
                Frame(dt);
            return viewer.IsFinished();
        }
        Match& Game() { return driver.Game(); }

        MatchDriver driver;
        ReplayViewerLayer viewer;
        ViewerScreen screen;
    };
}

// [SECTION] Playing and jumping

class ReplayAtSpeedTest : public testing::TestWithParam<int>
{
};

TEST_P(ReplayAtSpeedTest, PlaysToTheRecordedEnd)
{
    const Journal& journal = RecordedMatch();
    ASSERT_NE(journal.result, MatchOutcome::Running);
    Viewing v;
    v.viewer.Watch(journal, "recorded");
    v.driver.Layer().GetPacer().SetSpeed(GetParam());
    // Frames of five steps' time: the most a frame counts at x1.
    ASSERT_TRUE(v.PlayToEnd(20000, 5.0f * Match::StepSeconds));

    EXPECT_TRUE(v.viewer.GetPlayback().EndMatchesRecording(v.Game()));
    EXPECT_EQ(v.Game().GetStepCount(), journal.endStep);
    EXPECT_EQ(v.Game().StateHash(), journal.endHash);
    EXPECT_EQ(v.Game().GetOutcome(), journal.result);
    EXPECT_EQ(v.driver.State().requested, ReplayViewer) << "the end of a replay is no end screen";

    // Past the end nothing moves.
    v.Frame();
    EXPECT_EQ(v.Game().GetStepCount(), journal.endStep);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ReplayAtSpeedTest, testing::Values(1, 2, 3, 10));

TEST(ReplayViewer, PauseStopsTheMatchAndPlayGoesOn)
{
    Viewing v;
    v.viewer.Watch(RecordedMatch(), "recorded");
    for (int i = 0; i < 30; ++i)
        v.Frame();
    v.viewer.SetPaused(true);
    const int64_t paused = v.Game().GetStepCount();
    const uint64_t hash = v.Game().StateHash();
    for (int i = 0; i < 30; ++i)
        v.Frame();
    EXPECT_EQ(v.Game().GetStepCount(), paused);
    EXPECT_EQ(v.Game().StateHash(), hash);
    v.viewer.SetPaused(false);
    for (int i = 0; i < 30; ++i)
        v.Frame();
    EXPECT_GT(v.Game().GetStepCount(), paused);
}

TEST(ReplayViewer, JumpsLandOnEachWavesRecordedStartForwardAndBack)
{
    const Journal& journal = RecordedMatch();
    ASSERT_GE(journal.waves.size(), 3u);
    Viewing v;
    v.viewer.Watch(journal, "recorded");
    // Forward from the start, back from later waves, and forward again from a mid-match point.
    const int order[] = {2, 3, 1, 3, 2};
    for (int wave : order)
    {
        ASSERT_TRUE(v.viewer.JumpToWave(wave)) << wave;
        const WaveMark& mark = journal.waves[size_t(wave - 1)];
        EXPECT_EQ(v.Game().GetStepCount(), mark.step) << wave;
        EXPECT_EQ(v.Game().StateHash(), mark.hash) << wave;
        EXPECT_EQ(v.Game().GetWorld().wave, wave);
        // Playing on from there still comes out as recorded.
        for (int i = 0; i < 20; ++i)
            v.Frame();
    }
    ASSERT_TRUE(v.PlayToEnd(20000, 5.0f * Match::StepSeconds));
    EXPECT_TRUE(v.viewer.GetPlayback().EndMatchesRecording(v.Game()));

    EXPECT_FALSE(v.viewer.JumpToWave(int(journal.waves.size()) + 1)) << "a wave the match never reached";
    EXPECT_FALSE(v.viewer.JumpToWave(0));
}

TEST(ReplayViewer, AJumpForwardGoesOnFromTheMatchAsItStands)
{
    const Journal& journal = RecordedMatch();
    Zorva::Test::HeadlessMatch headless;
    Match& match = headless.match;
    ReplayPlayback playback;
    // Without the scan ahead, the keyframes are only those play passes.
    playback.Begin(journal, match, false);
    std::string why;
    ASSERT_TRUE(playback.JumpToWave(match, 2, why)) << why;
    EXPECT_EQ(playback.GetLastJumpSteps(), journal.waves[1].step);
    ASSERT_TRUE(playback.JumpToWave(match, 3, why)) << why;
    EXPECT_EQ(playback.GetLastJumpSteps(), journal.waves[2].step - journal.waves[1].step);
    // Back: from the keyframe left at wave 2's start.
    ASSERT_TRUE(playback.JumpToWave(match, 2, why)) << why;
    EXPECT_EQ(playback.GetLastJumpSteps(), 0);
    EXPECT_EQ(match.StateHash(), journal.waves[1].hash);
}

TEST(ReplayViewer, TheScanAheadLeavesAKeyframeAtEveryWaveSoJumpsRunNoSteps)
{
    const Journal& journal = RecordedMatch();
    Zorva::Test::HeadlessMatch headless;
    Match& match = headless.match;
    ReplayPlayback playback;
    playback.Begin(journal, match);
    playback.WaitForScan();
    EXPECT_EQ(playback.GetKeyframeCount(), journal.waves.size());
    std::string why;
    // Far ahead, then back, then ahead again: each lands from a keyframe, as recorded.
    for (int wave : {int(journal.waves.size()), 1, int(journal.waves.size())})
    {
        ASSERT_TRUE(playback.JumpToWave(match, wave, why)) << why;
        EXPECT_EQ(playback.GetLastJumpSteps(), 0) << wave;
        EXPECT_EQ(match.GetStepCount(), journal.waves[size_t(wave - 1)].step);
        EXPECT_EQ(match.StateHash(), journal.waves[size_t(wave - 1)].hash) << wave;
    }
    while (playback.Step(match))
    {
    }
    EXPECT_TRUE(playback.EndMatchesRecording(match));
}

TEST(ReplayViewer, AJournalThatDoesNotReplayIsToldAtTheEnd)
{
    Journal changed = RecordedMatch();
    changed.endHash ^= 1;
    Viewing v;
    v.viewer.Watch(changed, "changed");
    ASSERT_TRUE(v.PlayToEnd(20000, 5.0f * Match::StepSeconds));
    EXPECT_FALSE(v.viewer.GetPlayback().EndMatchesRecording(v.Game()));
}

// The first wave a replay does not play as recorded: a recorded wave start moved (its state or
// its step), a wave the recording never had, an end not as recorded.
TEST(ReplayViewer, FindsTheFirstWaveAReplayDiffersFrom)
{
    struct Row
    {
        const char* what;
        void (*change)(Journal&);
        int wave;
    };
    const Row rows[] = {
        {"wave 2 began in another state", [](Journal& j) { j.waves[1].hash ^= 1; }, 2},
        {"wave 3 began at another step", [](Journal& j) { j.waves[2].step += 1; }, 3},
        {"the recording has no wave 3", [](Journal& j) { j.waves.resize(2); }, 3},
        {"the end is not as recorded", [](Journal& j) { j.endHash ^= 1; }, int(RecordedMatch().waves.size())},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Journal journal = RecordedMatch();
        row.change(journal);
        Zorva::Test::HeadlessMatch headless;
        ReplayPlayback playback;
        playback.Begin(journal, headless.match, false);
        // Up to the difference (the viewer's test plays on past it).
        while (playback.GetFirstDifferingWave(headless.match) == 0 && playback.Step(headless.match))
        {
        }
        EXPECT_EQ(playback.GetFirstDifferingWave(headless.match), row.wave);
    }
}

// The viewer says it once, on its panel, and plays on to the end.
TEST(ReplayViewer, SaysFromWhichWaveAReplayDiffersAndPlaysOn)
{
    Journal journal = RecordedMatch();
    journal.waves[1].hash ^= 1;
    Viewing v;
    v.viewer.Watch(journal, "changed");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(v.PlayToEnd(20000, 5.0f * Match::StepSeconds));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(v.Game().GetStepCount(), journal.endStep) << "played on to the end";
    const std::string line = "This replay was recorded by another version; from wave 2 it differs";
    EXPECT_EQ(v.viewer.GetDifferenceLine(), line);
    EXPECT_EQ(console.find(line), console.rfind(line)) << "said once";
    EXPECT_NE(console.find(line), std::string::npos);
    v.Frame();
    Zorva::Test::ScreenText text;
    text.Read();
    EXPECT_TRUE(text.Contains(line + ".")) << "on the panel";

    Viewing faithful;
    faithful.viewer.Watch(RecordedMatch(), "recorded");
    for (int i = 0; i < 600; ++i)
        faithful.Frame(5.0f * Match::StepSeconds);
    EXPECT_EQ(faithful.viewer.GetDifferenceLine(), "");
}

// A fresh profile watching a replay: the first-match hints are for the player's own first
// match; none shows and none is marked seen.
TEST(ReplayViewer, ShowsNoFirstMatchHintsAndMarksNoneSeen)
{
    UserProfile profile;
    Viewing v;
    v.driver.Layer().SetUserProfile(&profile);
    ASSERT_TRUE(profile.GetSettings().showHints);
    v.viewer.Watch(RecordedMatch(), "recorded");
    for (int i = 0; i < 120; ++i)
        v.Frame();
    const ImGuiWindow* pHint = ImGui::FindWindowByName("Hint");
    EXPECT_TRUE(pHint == nullptr || !pHint->Active);
    EXPECT_EQ(profile.GetSettings().hintsSeen, 0);
    EXPECT_EQ(v.driver.Layer().GetHints().Showing(), -1);
}

// The recorded player is placing a tower: nothing drawn follows the viewer's own pointer (no
// preview, grid or range ring under it).
TEST(ReplayViewer, NoPlacementPreviewFollowsTheViewersPointer)
{
    PhysicsEngine physics;
    NullAudioEngine audio;
    const Resources resources = StartupResources();
    Match match(&physics, &audio, &resources);
    match.Start(MatchSettings{MatchLength::TwoWaves, 16, 11});
    match.Schedule(0, {Command::Buy, TowerKind::Archer});
    for (int i = 0; i < 200; ++i)
        match.Step();
    const Journal journal = match.FinishJournal();

    Viewing v;
    v.viewer.Watch(journal, "placing");
    for (int i = 0; i < 20; ++i)
        v.Frame();
    ASSERT_TRUE(v.Game().GetShop().IsPlacing()) << "the recorded player is placing";
    v.viewer.SetPaused(true);
    auto picture = [&](float x, float y) {
        v.driver.Ui().SetMouse(x, y);
        v.Frame();
        v.Frame();
        std::vector<float> out;
        const ImDrawData* pData = ImGui::GetDrawData();
        for (int list = 0; list < pData->CmdListsCount; ++list)
            for (const ImDrawVert& vertex : pData->CmdLists[list]->VtxBuffer)
            {
                out.push_back(vertex.pos.x);
                out.push_back(vertex.pos.y);
            }
        return out;
    };
    EXPECT_EQ(picture(420.0f, 330.0f), picture(640.0f, 420.0f));
}

// [SECTION] Commands refused

TEST(ReplayViewer, TakesNoCommandsFromClicksKeysOrTheHud)
{
    const Journal& journal = RecordedMatch();
    Viewing v;
    v.viewer.Watch(journal, "recorded");
    Zorva::Test::HeadlessImGui& ui = v.driver.Ui();
    // Clicks where the buy buttons stand in a match, on the map and on a tower; Escape.
    const ImVec2 spots[] = {{60.0f, 75.0f}, {60.0f, 100.0f}, {512.0f, 384.0f}, {600.0f, 380.0f}};
    for (int i = 0; i < 400; ++i)
    {
        const ImVec2 spot = spots[(i / 4) % std::size(spots)];
        ui.SetMouse(spot.x, spot.y);
        ui.SetMouseDown(i % 4 == 1);
        ui.IO().MouseDown[1] = i % 8 == 3;
        ui.SetKeyDown(InputKeys::Escape, false);
        v.Frame();
    }
    ui.SetMouseDown(false);
    EXPECT_EQ(v.driver.State().requested, ReplayViewer) << "no pause menu over a replay";
    ASSERT_TRUE(v.PlayToEnd(20000, 5.0f * Match::StepSeconds));
    EXPECT_EQ(v.Game().GetJournal().commands.size(), journal.commands.size());
    EXPECT_TRUE(v.viewer.GetPlayback().EndMatchesRecording(v.Game()));
}

TEST(ReplayViewer, TheHudShowsTheFiguresButNoBuyButtons)
{
    Zorva::Test::ScreenText text;
    {
        Viewing v;
        v.viewer.Watch(RecordedMatch(), "recorded");
        ASSERT_TRUE(v.viewer.JumpToWave(2));
        // New windows show from their second frame, once measured.
        for (int i = 0; i < 3; ++i)
            v.Frame();
        text.Read();
        auto starts = [&](const std::string& prefix) {
            for (const Zorva::Test::ScreenTextRun& run : text.Runs())
                if (run.text.rfind(prefix, 0) == 0)
                    return true;
            return false;
        };
        EXPECT_TRUE(starts("Coins:"));
        EXPECT_TRUE(starts("Lives:"));
        EXPECT_TRUE(text.Contains("Jump to the start of wave:"));
        EXPECT_TRUE(text.Contains("Speed x1")) << "the speed control of a match";
        for (int kind = TowerKind::None + 1; kind < TowerKindCount; ++kind)
            EXPECT_FALSE(text.Contains(FindTowerKind(kind)->buyLabel)) << FindTowerKind(kind)->buyLabel;
    }
    // The same layer playing a match shows them.
    MatchDriver d;
    d.Start(3, MatchLength::TwoWaves, 16);
    for (int i = 0; i < 3; ++i)
        d.Step();
    text.Read();
    EXPECT_TRUE(text.Contains(FindTowerKind(TowerKind::Archer)->buyLabel));
}

TEST(ReplayViewer, StatisticsShowTheMatchSoFarBesideThePanel)
{
    Viewing v;
    ImGuiIO& io = v.driver.Ui().IO();
    io.DisplaySize = ImVec2(1280.0f, 800.0f);
    Zorva::Test::UiDriver ui([&](float dt) { v.Frame(dt); },
                             Zorva::Test::ClickPacing{1, 1, true, ImVec2(1278.0f, 2.0f)});
    v.viewer.Watch(RecordedMatch(), "recorded");
    ASSERT_TRUE(v.viewer.JumpToWave(2));
    v.viewer.SetPaused(true);
    ui.Frames(2);
    EXPECT_EQ(ImGui::FindWindowByName("MatchCharts"), nullptr);

    ASSERT_TRUE(ui.Click("Statistics"));
    ui.Frames(2);
    ImGuiWindow* pCharts = ImGui::FindWindowByName("MatchCharts");
    ImGuiWindow* pPanel = ImGui::FindWindowByName("Replay");
    ASSERT_TRUE(pCharts && pCharts->Active);
    ASSERT_TRUE(pPanel && pPanel->Active);
    EXPECT_FALSE(pCharts->Rect().Overlaps(pPanel->Rect())) << "the panel moves into the room the charts leave";
    EXPECT_LE(pPanel->Rect().Max.x, io.DisplaySize.x);
    // The towers built before wave 2, in the table.
    EXPECT_TRUE(ui.Shows("Archer"));
    EXPECT_TRUE(ui.Shows("Canon"));

    ASSERT_TRUE(ui.Click("Hide statistics"));
    ui.Frames(2);
    EXPECT_FALSE(ImGui::FindWindowByName("MatchCharts")->Active);
}

// With the charts open the panel keeps clear of them and of the minimap, and the heads-up windows
// keep clear of the charts, down to a 1024 x 768 display and at the scales a player picks.
struct ViewerLayoutCase
{
    float width;
    float height;
    float scale;
};

void PrintTo(const ViewerLayoutCase& c, std::ostream* os) { *os << c.width << "x" << c.height << " at " << c.scale; }

class ViewerLayoutTest : public testing::TestWithParam<ViewerLayoutCase>
{
};

TEST_P(ViewerLayoutTest, ChartsPanelAndHeadsUpWindowsDoNotCoverEachOther)
{
    const ViewerLayoutCase& c = GetParam();
    Viewing v(c.width, c.height, c.scale);
    Zorva::Test::UiDriver ui([&](float dt) { v.Frame(dt); },
                             Zorva::Test::ClickPacing{1, 1, true, ImVec2(c.width / 2.0f, c.height / 3.0f)});
    v.viewer.Watch(RecordedMatch(), "recorded");
    ASSERT_TRUE(v.viewer.JumpToWave(2));
    v.viewer.SetPaused(true);
    ui.Frames(2);
    ASSERT_TRUE(ui.Click("Statistics"));
    ui.Frames(3);

    auto rectOf = [](const char* name) {
        ImGuiWindow* pWindow = ImGui::FindWindowByName(name);
        EXPECT_TRUE(pWindow && pWindow->Active && !pWindow->Hidden) << name;
        return pWindow && pWindow->Active ? pWindow->Rect() : ImRect();
    };
    const ImRect charts = rectOf("MatchCharts");
    const ImRect panel = rectOf("Replay");
    const ImRect minimap = rectOf("Minimap");
    EXPECT_FALSE(panel.Overlaps(charts));
    EXPECT_FALSE(panel.Overlaps(minimap));
    for (const char* hud : {"InGame Menu", "Next wave", "Game speed"})
        EXPECT_FALSE(rectOf(hud).Overlaps(charts)) << hud;
    EXPECT_FALSE(rectOf("Next wave").Overlaps(rectOf("InGame Menu")));
    for (const LayoutFault& fault : FindLayoutFaults())
        ADD_FAILURE() << DescribeLayoutFault(fault);
    // Both buttons whole, and the panel's own click on them works.
    ASSERT_TRUE(ui.Click("Back to replays"));
    EXPECT_EQ(v.driver.State().requested, ReplayList);
}

INSTANTIATE_TEST_SUITE_P(Displays, ViewerLayoutTest,
                         testing::Values(ViewerLayoutCase{1024.0f, 768.0f, 1.0f}, ViewerLayoutCase{1280.0f, 800.0f, 1.0f},
                                         ViewerLayoutCase{1280.0f, 800.0f, 1.5f},
                                         ViewerLayoutCase{3840.0f, 2160.0f, 2.0f}),
                         [](const testing::TestParamInfo<ViewerLayoutCase>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height)) + "_at" +
                                    std::to_string(static_cast<int>(info.param.scale * 100.0f));
                         });

TEST(ReplayViewer, EscapeGoesBackToTheListAndLeavingFreesTheGameLayer)
{
    Viewing v;
    v.viewer.Watch(RecordedMatch(), "recorded");
    v.Frame();
    v.driver.Ui().SetKeyDown(InputKeys::Escape, true);
    v.Frame();
    v.driver.Ui().SetKeyDown(InputKeys::Escape, false);
    EXPECT_EQ(v.driver.State().requested, ReplayList);

    LayerSwitch change;
    change.from = ReplayViewer;
    change.to = ReplayList;
    v.viewer.Leave(change);
    EXPECT_FALSE(v.driver.Layer().IsViewing());
    EXPECT_EQ(v.Game().GetStepCount(), 0);
}

TEST(ReplayViewer, PlayThisMatchHandsTheReplaysSettingsAndSeedToANewMatch)
{
    Viewing v;
    v.viewer.Watch(RecordedMatch(), "recorded");
    Zorva::Test::UiDriver ui([&](float dt) { v.Frame(dt); },
                             Zorva::Test::ClickPacing{1, 1, true, ImVec2(1278.0f, 2.0f)});
    ui.Frames(30);
    ASSERT_TRUE(ui.Click("Play this match"));
    EXPECT_EQ(v.driver.State().requested, Game);

    LayerSwitch change;
    change.from = ReplayViewer;
    change.to = Game;
    v.viewer.Leave(change);
    EXPECT_TRUE(change.seedGiven);
    EXPECT_EQ(change.settings.winCondition, RecordedMatch().settings.winCondition);
    EXPECT_EQ(change.settings.portalLocations, RecordedMatch().settings.portalLocations);
    EXPECT_EQ(change.settings.seed, 11u);
    EXPECT_FALSE(v.driver.Layer().IsViewing()) << "the game layer is free for the new match";

    // Leaving for the list hands nothing over.
    v.viewer.Watch(RecordedMatch(), "recorded");
    LayerSwitch back;
    back.from = ReplayViewer;
    back.to = ReplayList;
    v.viewer.Leave(back);
    EXPECT_FALSE(back.seedGiven);
}

TEST(ReplayViewer, AFileThatCannotBePlayedSendsBackToTheList)
{
    Viewing v;
    LayerSwitch change;
    change.to = ReplayViewer;
    change.replayPath = testing::TempDir() + "no-such-replay.journal";
    v.viewer.Enter(change);
    EXPECT_EQ(v.driver.State().requested, ReplayList);
    v.Frame(); // nothing to draw, nothing to crash on
}

// Opened from the records, the viewer goes back there: by Escape, by its button, and when the
// record's file cannot be played.
TEST(ReplayViewer, OpenedFromTheRecordsItGoesBackToThem)
{
    const std::string path = testing::TempDir() + "zorvigil-record-replay.journal";
    std::ofstream(path) << WriteJournal(RecordedMatch());
    Viewing v;
    LayerSwitch change;
    change.from = Records;
    change.to = ReplayViewer;
    change.replayPath = path;
    v.viewer.Enter(change);
    Zorva::Test::UiDriver ui([&](float dt) { v.Frame(dt); },
                             Zorva::Test::ClickPacing{1, 1, true, ImVec2(1278.0f, 2.0f)});
    ui.Frames(3);
    EXPECT_FALSE(ui.Shows("Back to replays"));
    ASSERT_TRUE(ui.Click("Back to records"));
    EXPECT_EQ(v.driver.State().requested, Records);

    v.driver.State().requested = ReplayViewer;
    v.driver.Ui().SetKeyDown(InputKeys::Escape, true);
    v.Frame();
    v.driver.Ui().SetKeyDown(InputKeys::Escape, false);
    EXPECT_EQ(v.driver.State().requested, Records);

    change.replayPath = testing::TempDir() + "no-such-record.journal";
    v.driver.State().requested = ReplayViewer;
    v.viewer.Enter(change);
    EXPECT_EQ(v.driver.State().requested, Records);
    std::filesystem::remove(path);
}

// [SECTION] Kept by the game, chosen in the list

namespace
{
    struct StoreFolder
    {
        explicit StoreFolder(const char* name) : folder(testing::TempDir() + name)
        {
            std::filesystem::remove_all(folder);
            store.SetFolder(folder);
        }
        ~StoreFolder() { std::filesystem::remove_all(folder); }
        std::string folder;
        ReplayStore store;
    };
}

TEST(ReplaysKept, EndedAndLeftEndlessMatchesAreKeptAnAbandonedShortOneIsNot)
{
    StoreFolder f("zorvigil-replays-kept");
    MatchDriver driver;
    driver.Layer().SetReplayStore(&f.store);

    driver.Start(5, MatchLength::TwoWaves, 16);
    for (int i = 0; i < 120; ++i)
        driver.Step();
    driver.Layer().LeaveToMenu();
    EXPECT_TRUE(f.store.List().empty()) << "a match left before its end is no replay";

    driver.Start(5, MatchLength::Endless, 16);
    for (int i = 0; i < 120; ++i)
        driver.Step();
    const uint64_t hash = driver.SimulationHash();
    driver.Layer().LeaveToMenu();
    std::vector<ReplaySummary> rows = f.store.List();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].playable) << rows[0].reason;
    EXPECT_EQ(rows[0].result, MatchOutcome::Running);
    EXPECT_EQ(rows[0].steps, 120);
    Journal kept;
    std::string why;
    ASSERT_TRUE(f.store.Load(rows[0].fileName, kept, why)) << why;
    EXPECT_EQ(kept.endHash, hash);

    // The screen leaving the layer for an end screen hands the results over and keeps it.
    driver.Start(6, MatchLength::TwoWaves, 16);
    for (int i = 0; i < 90; ++i)
        driver.Step();
    driver.Finish();
    rows = f.store.List();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].steps == 90 || rows[1].steps == 90);
}

TEST(ReplayList, WatchesKeepsAndDeletesAndRefusesToWatchADamagedFile)
{
    StoreFolder f("zorvigil-replays-list");
    std::string name;
    std::string why;
    ASSERT_TRUE(f.store.Save(RecordedMatch(), 1797163200, name, why)) << why;
    std::ofstream(f.folder + "/replay-20000101-000000.journal") << "zorvigil-journal 1\n";

    LayerState state;
    ReplayListLayer list(&state, &f.store);
    LayerSwitch enter;
    enter.to = ReplayList;
    list.Enter(enter);
    ASSERT_EQ(list.GetRows().size(), 2u);
    ASSERT_TRUE(list.GetRows()[0].playable);
    ASSERT_FALSE(list.GetRows()[1].playable);
    EXPECT_FALSE(list.GetRows()[1].reason.empty());

    EXPECT_FALSE(list.Watch(1));
    EXPECT_EQ(state.requested, MainMenu);
    ASSERT_TRUE(list.Watch(0));
    EXPECT_EQ(state.requested, ReplayViewer);
    LayerSwitch leave;
    leave.from = ReplayList;
    leave.to = ReplayViewer;
    list.Leave(leave);
    EXPECT_EQ(leave.replayPath, f.folder + "/" + name);

    // Play: the replay's own settings and seed for a new match; a damaged file has none.
    EXPECT_FALSE(list.Play(1));
    ASSERT_TRUE(list.Play(0));
    EXPECT_EQ(state.requested, Game);
    LayerSwitch play;
    play.from = ReplayList;
    play.to = Game;
    list.Leave(play);
    EXPECT_TRUE(play.seedGiven);
    EXPECT_EQ(play.settings.winCondition, RecordedMatch().settings.winCondition);
    EXPECT_EQ(play.settings.portalLocations, 16);
    EXPECT_EQ(play.settings.seed, 11u);

    ASSERT_TRUE(list.ToggleKept(0));
    EXPECT_TRUE(list.GetRows()[0].kept);
    ASSERT_TRUE(list.ToggleKept(0));
    EXPECT_FALSE(list.GetRows()[0].kept);
    ASSERT_TRUE(list.Delete(1));
    ASSERT_EQ(list.GetRows().size(), 1u);
    EXPECT_EQ(list.GetRows()[0].fileName, name);
}

// A damaged file's reason runs over the row's empty figure columns, but no further than the
// list: the rows scrolled out of view show none of theirs, below the list or anywhere.
TEST(ReplayList, ReasonsOfRowsScrolledOutOfViewAreNotDrawn)
{
    StoreFolder f("zorvigil-replays-many-damaged");
    std::filesystem::create_directories(f.folder);
    for (int day = 1; day <= 20; ++day)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/replay-200001%02d-000000.journal", day);
        std::ofstream(f.folder + name) << "zorvigil-journal 1\n";
    }
    LayerState state;
    ReplayListLayer list(&state, &f.store);
    LayerSwitch enter;
    enter.to = ReplayList;
    list.Enter(enter);
    ASSERT_EQ(list.GetRows().size(), 20u);

    Zorva::Test::HeadlessImGui ui(1280.0f, 800.0f);
    ui.Frames(3, [&] { list.Render(0.0f); });
    ImGuiWindow* pWindow = ImGui::FindWindowByName("ReplayList");
    ASSERT_NE(pWindow, nullptr);
    // The table's scrolling region: the list window's child.
    ImGuiWindow* pRows = nullptr;
    for (ImGuiWindow* pChild : ImGui::GetCurrentContext()->Windows)
        if (pChild->ParentWindow == pWindow && (pChild->Flags & ImGuiWindowFlags_ChildWindow) != 0)
            pRows = pChild;
    ASSERT_NE(pRows, nullptr);
    ASSERT_GT(pRows->ScrollMax.y, 0.0f) << "more rows than the list shows";

    const ImU32 reasonColour = ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 0.55f, 0.45f, 1.0f));
    const ImRect view = pRows->Rect();
    int seen = 0;
    const ImDrawData* pData = ImGui::GetDrawData();
    for (int l = 0; l < pData->CmdListsCount; ++l)
    {
        const ImDrawList* pList = pData->CmdLists[l];
        for (const ImDrawCmd& cmd : pList->CmdBuffer)
        {
            for (unsigned int k = cmd.IdxOffset; k + 2 < cmd.IdxOffset + cmd.ElemCount; k += 3)
            {
                const ImDrawVert& a = pList->VtxBuffer[pList->IdxBuffer[k] + cmd.VtxOffset];
                if (a.col != reasonColour)
                    continue;
                // What of the glyph's triangle its clip rectangle lets through.
                const ImVec2 p = a.pos;
                const bool visible = p.x >= cmd.ClipRect.x && p.x < cmd.ClipRect.z && p.y >= cmd.ClipRect.y &&
                                     p.y < cmd.ClipRect.w;
                if (!visible)
                    continue;
                ++seen;
                EXPECT_TRUE(view.Contains(p)) << "reason text at " << p.x << ", " << p.y;
            }
        }
    }
    EXPECT_GT(seen, 0) << "the rows in view show their reasons";
}
