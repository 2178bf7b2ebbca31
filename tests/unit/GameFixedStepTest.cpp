// The match advances in fixed steps: the same seed and the same commands give the same match
// whatever the frame rate, and at exactly 60 frames per second the match plays as it always did.

#include "GameUiDriver.h"
#include "MatchDriver.h"

#include "Zorvigil/Hud/HudLayout.h"
#include "Zorvigil/Controls/InputKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace Zorva;
using Zorva::Test::MatchDriver;
using Zorva::Test::ScreenTextRun;
using Command = PlayerCommand::Type;

namespace
{
    constexpr int P5 = 16; // the settings' default portal, at (1500, 0, 0)

    // A defence that holds: no ship reaches the core, so the camera never shakes.
    void BuildStrongDefence(MatchDriver& driver)
    {
        driver.World().coins = 1.0e6f;
        const GridCell cells[] = {{13, 1}, {13, -1}, {10, 1}, {10, -1}, {6, 1}, {6, -1}, {2, 1}, {2, -1}};
        for (GridCell cell : cells)
        {
            ASSERT_TRUE(driver.BuyTower(TowerKind::Archer, cell));
            ASSERT_TRUE(driver.UpgradeTower(cell));
        }
        driver.World().coins = 0.0f;
    }
}

// The simulation's state after every 60th step of a defended match played one step per 1/60 s
// frame, as recorded before the match moved to fixed steps. A change here changes how the game
// plays.
TEST(GameFixedStep, SixtyFramesPerSecondPlayTheRecordedMatch)
{
    const uint64_t expected[] = {
        2287356316222615546ull, 11344527895290232319ull, 2845553003953540211ull,
        5208692238687480383ull, 9986807060319723773ull, 7892401264733095857ull,
        11620342230865194798ull, 14452581114182262867ull, 2196995005303351222ull,
        3905359804642087465ull, 5836209730847346136ull, 11503245825601905705ull,
        5666751096852224797ull, 5839352027669849369ull, 12697086375150593664ull,
        7749020215276517857ull, 11477274745140758135ull, 1636144563773876552ull,
        14478408355387406036ull, 15526121243759436134ull, 7199570799555060770ull,
        12455390774005227001ull, 8936005556495033260ull, 11625316065787901415ull,
        12892981866635018432ull, 16463040545277892585ull, 1640736185795852588ull,
        2531953145884837040ull, 17760147781439535132ull, 17824849560635487629ull,
        6721381489077972794ull, 14930759365121784838ull, 12627453207060201755ull,
        17159099802146552213ull, 17765541292134726880ull, 17153037291011857777ull,
        12372906161212812389ull, 6416425379824325485ull, 53259573520033467ull,
        4684435706293696952ull, 11625680868404833968ull, 6094704965403682029ull,
        6697208379740871514ull, 2072987567481104937ull, 593053124278672695ull,
        18152235664752598591ull, 6196747692992887135ull, 7779333374960522860ull,
        3185597016114342628ull, 191446744037798168ull, 7375008502035696463ull,
        16151517456965813029ull, 4435902990674659908ull, 2483919959500092195ull,
        12543477684425530405ull, 15283587345018190304ull, 18176849522951035325ull,
        5756444452533833709ull, 11297494570005452242ull, 9918135367855435410ull,
    };
    MatchDriver driver;
    driver.Start(31, MatchLength::TwoWaves, P5);
    BuildStrongDefence(driver);
    std::vector<uint64_t> hashes;
    for (int step = 1; step <= 3600; ++step)
    {
        if (step == 1500)
        {
            ASSERT_TRUE(driver.SellTower(GridCell{2, -1}));
        }
        if (step == 2400)
        {
            ASSERT_TRUE(driver.BuyTower(TowerKind::Canon, GridCell{3, 3}));
        }
        if (step == 2700)
        {
            ASSERT_TRUE(driver.UpgradeTower(GridCell{3, 3}));
        }
        driver.Step();
        if (step % 60 == 0)
            hashes.push_back(driver.StateHash());
    }
    ASSERT_EQ(MatchOutcome::Running, driver.Outcome());
    EXPECT_EQ(1415.0f, driver.World().coins);
    EXPECT_EQ(3, driver.World().wave);
    ASSERT_EQ(std::size(expected), hashes.size());
    for (size_t i = 0; i < hashes.size(); ++i)
        EXPECT_EQ(expected[i], hashes[i]) << "after step " << (i + 1) * 60;
}

namespace
{
    constexpr int64_t ScriptSteps = 6000; // 100 s of match time

    struct ScriptedCommand
    {
        int64_t step;
        PlayerCommand command;
    };

    // Two Archers placed with Shift held, a Canon, a sale, a late Archer and an upgrade.
    const ScriptedCommand Script[] = {
        {0, {Command::Buy, TowerKind::Archer}},
        {0, {Command::Place, TowerKind::Archer, {12, 1}, true}},
        {0, {Command::Place, TowerKind::Archer, {12, -1}, false}},
        {1, {Command::Buy, TowerKind::Canon}},
        {1, {Command::Place, TowerKind::Canon, {10, 2}, false}},
        {1500, {Command::Sell, 0, {12, -1}}},
        {2400, {Command::Place, TowerKind::Archer, {8, 1}, false}},
        {5000, {Command::Upgrade, 0, {12, 1}}},
    };

    struct Played
    {
        int64_t steps = 0;
        uint64_t hash = 0;
        float coins = 0.0f;
        int kills = 0;
        int lives = 0;
        int shots = 0;
        int level = 0;     // of the upgraded tower
        int towers = 0;
    };

    void StartScripted(MatchDriver& driver)
    {
        driver.Start(2024, MatchLength::TwoWaves, 16 | 2);
        for (const ScriptedCommand& c : Script)
            driver.Game().Schedule(c.step, c.command);
        driver.Layer().GetPacer().SetStepLimit(ScriptSteps);
    }

    Played Result(MatchDriver& driver)
    {
        Played p;
        p.steps = driver.Game().GetStepCount();
        p.hash = driver.SimulationHash();
        p.coins = driver.World().coins;
        p.kills = driver.World().kills;
        p.lives = driver.World().lives;
        p.shots = driver.World().shots;
        for (Handle<Tower> tower : driver.World().towers)
        {
            p.towers += 1;
            if (tower->gridCell == GridCell{12, 1})
                p.level = tower->level;
        }
        return p;
    }

    // The script played as the game plays it: frames of the given lengths at a speed.
    Played PlayFrames(const std::function<float()>& frameTime, int speed)
    {
        MatchDriver driver;
        StartScripted(driver);
        driver.Layer().GetPacer().SetSpeed(speed);
        for (int frame = 0; frame < 200000 && driver.Game().GetStepCount() < ScriptSteps; ++frame)
        {
            if (driver.Outcome() != MatchOutcome::Running)
                break;
            driver.Frame(frameTime());
        }
        return Result(driver);
    }

    struct RateCase
    {
        const char* name;
        float frameTime; // 0: jittered
        int speed;
    };

    void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

    class AnyFrameRate : public ::testing::TestWithParam<RateCase>
    {
    protected:
        // One step per 1/60 s frame, the way the scenario tests run: the reference.
        static const Played& Reference()
        {
            static const Played played = [] {
                MatchDriver driver;
                StartScripted(driver);
                while (driver.Game().GetStepCount() < ScriptSteps && driver.Outcome() == MatchOutcome::Running)
                    driver.Step();
                return Result(driver);
            }();
            return played;
        }
    };
}

TEST_P(AnyFrameRate, PlaysTheSameMatchAsSixtyFramesPerSecond)
{
    const RateCase& c = GetParam();
    std::mt19937 jitter(17);
    std::uniform_real_distribution<float> between(0.002f, 0.12f); // past the clamp at times
    auto frameTime = [&] { return c.frameTime > 0.0f ? c.frameTime : between(jitter); };
    const Played got = PlayFrames(frameTime, c.speed);
    const Played& want = Reference();

    // The script did what it says, so the comparison covers purchases, an upgrade and a sale.
    ASSERT_EQ(ScriptSteps, want.steps);
    ASSERT_EQ(2, want.level);
    ASSERT_EQ(3, want.towers);
    ASSERT_GT(want.kills, 0);
    ASSERT_LT(want.lives, GameWorld::StartLives); // ships reached the core: the camera shook

    EXPECT_EQ(want.steps, got.steps);
    EXPECT_EQ(want.hash, got.hash);
    EXPECT_EQ(want.coins, got.coins);
    EXPECT_EQ(want.kills, got.kills);
    EXPECT_EQ(want.lives, got.lives);
    EXPECT_EQ(want.shots, got.shots); // bullets hit as often as they do at 60 fps
    EXPECT_EQ(want.level, got.level);
    EXPECT_EQ(want.towers, got.towers);
}

INSTANTIATE_TEST_SUITE_P(Rates, AnyFrameRate,
                         ::testing::Values(RateCase{"20fps", 1.0f / 20.0f, 1}, RateCase{"35fps", 1.0f / 35.0f, 1},
                                           RateCase{"60fps", 1.0f / 60.0f, 1}, RateCase{"144fps", 1.0f / 144.0f, 1},
                                           RateCase{"jittered", 0.0f, 1}, RateCase{"x3", 1.0f / 60.0f, 3},
                                           RateCase{"x10", 1.0f / 60.0f, 10}, RateCase{"x10at35fps", 1.0f / 35.0f, 10}));

TEST(GameFixedStep, AStallRunsNoMoreThanTheCapAndPlayGoesOn)
{
    struct Case
    {
        int speed;
        int cap;
    };
    for (const Case c : {Case{1, 5}, Case{2, 10}, Case{3, 15}, Case{10, 50}})
    {
        MatchDriver driver;
        driver.Start(9, MatchLength::TwoWaves, 16);
        driver.Layer().GetPacer().SetSpeed(c.speed);
        EXPECT_EQ(c.speed, driver.Frame(1.0f / 60.0f)) << "x" << c.speed;
        EXPECT_EQ(c.cap, driver.Frame(2.0f)) << "x" << c.speed; // a dragged window, a debugger
        EXPECT_EQ(c.speed, driver.Frame(1.0f / 60.0f)) << "x" << c.speed; // no backlog follows
        EXPECT_EQ(MatchOutcome::Running, driver.Outcome());
        EXPECT_EQ(2 * c.speed + c.cap, driver.Game().GetStepCount());
    }
}

TEST(GameFixedStep, ShortFramesWaitForAWholeStep)
{
    MatchDriver driver;
    driver.Start(9, MatchLength::TwoWaves, 16);
    EXPECT_EQ(0, driver.Frame(1.0f / 144.0f));
    EXPECT_EQ(0, driver.Frame(1.0f / 144.0f));
    int steps = 0;
    for (int frame = 2; frame < 144; ++frame)
        steps += driver.Frame(1.0f / 144.0f);
    EXPECT_GE(steps, 59); // one second of frames: 60 steps, give or take the rounding of 1/144
    EXPECT_LE(steps, 60);
}

TEST(GameFixedStep, OnlyTheOfferedSpeedsAreTaken)
{
    MatchDriver driver;
    driver.Start(9, MatchLength::TwoWaves, 16);
    StepPacer& layer = driver.Layer().GetPacer();
    for (int speed : {0, -1, 4, 5, 11, 100})
    {
        layer.SetSpeed(speed);
        EXPECT_EQ(1, layer.GetSpeed()) << speed;
    }
    const int cycle[] = {2, 3, 10, 1, 2};
    for (int next : cycle)
    {
        layer.CycleSpeed();
        EXPECT_EQ(next, layer.GetSpeed());
    }
}

TEST(GameFixedStep, TheStepChecksCoinsAndTheCellOfEveryCommand)
{
    MatchDriver driver;
    driver.Start(9, MatchLength::TwoWaves, 16);
    Match& layer = driver.Game();
    GameWorld& world = driver.World();
    world.coins = 15.0f;
    layer.Submit({Command::Place, TowerKind::Archer, {0, 0}, false}); // the core's cell
    layer.Submit({Command::Place, TowerKind::Archer, {4, 4}, false});
    layer.Submit({Command::Place, TowerKind::Canon, {4, 4}, false});  // taken
    layer.Submit({Command::Place, TowerKind::Canon, {5, 5}, false});  // 5 coins left, costs 10
    layer.Submit({Command::Buy, TowerKind::Canon});                   // not affordable: no placing
    layer.Submit({Command::Upgrade, 0, {5, 5}});                      // no tower there
    layer.Submit({Command::Place, TowerKind::None, {6, 6}, false});   // no such kind
    EXPECT_EQ(1, driver.Frame(1.0f / 60.0f));
    EXPECT_FALSE(layer.HasPendingCommands());
    EXPECT_EQ(1, world.towers.Count());
    EXPECT_EQ(1, world.towersPlaced);
    EXPECT_FLOAT_EQ(5.0f, world.coins);
    EXPECT_EQ(0, layer.GetShop().GetPlacingKind());

    // A command for a later step waits for it.
    layer.Schedule(layer.GetStepCount() + 1, {Command::Sell, 0, {4, 4}});
    driver.Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(5.0f, world.coins);
    driver.Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(10.0f, world.coins); // half of half the next Archer's price, 20
    driver.Frame(1.0f / 60.0f);
    EXPECT_EQ(0, world.towers.Count()); // flushed by the step after the sale
}

TEST(GameFixedStep, TheSpeedControlAndItsKeyCycleTheSpeed)
{
    Zorva::Test::GameUiDriver game;
    ScreenTextRun label;
    ASSERT_TRUE(game.Locate("Speed x1", label));
    // In the top right corner, where the end-to-end test clicks it: 8 pixels of padding, a
    // button SpeedButtonWidth wide with the label centred, 19 pixels high.
    EXPECT_NEAR(1024.0f - 8.0f - SpeedButtonWidth / 2.0f, label.Centre().x, 3.0f);
    EXPECT_NEAR(8.0f + 19.0f / 2.0f, label.Centre().y, 3.0f);
    ASSERT_TRUE(game.Click("Speed x1"));
    EXPECT_EQ(2, game.Layer().GetPacer().GetSpeed());
    EXPECT_TRUE(game.Shows("Speed x2"));

    // One press, one change, however long the key is held.
    game.HoldKey(InputKeys::FastForward, true);
    game.Frames(5);
    game.HoldKey(InputKeys::FastForward, false);
    game.Frames(2);
    EXPECT_EQ(3, game.Layer().GetPacer().GetSpeed());
    EXPECT_TRUE(game.Shows("Speed x3"));
    EXPECT_FALSE(game.Shows("reached"));
}

TEST(GameFixedStep, ASlowMachineAtTenfoldShowsTheSpeedItReaches)
{
    Zorva::Test::GameUiDriver game;
    game.Layer().GetPacer().SetSpeed(10);
    // Frames of 0.2 s are clamped to five steps' time: 50 steps per 0.2 s, about x4.2.
    for (int frame = 0; frame < 8; ++frame)
        game.GameFrame(0.2f);
    EXPECT_NEAR(50.0f / 60.0f / 0.2f, game.Layer().GetPacer().GetReachedSpeed(), 0.01f);
    EXPECT_TRUE(game.Shows("reached x4.2"));
    EXPECT_TRUE(game.Shows("Speed x10"));
}
