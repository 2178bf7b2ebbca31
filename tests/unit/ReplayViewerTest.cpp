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

#include "Engine/NullAudioEngine.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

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
            Match match(&physics, &audio, nullptr, &resources);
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

        Viewing()
            : viewer(&driver.App(), &driver.State(), &driver.Layer()), screen(&driver.App(), &viewer)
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
