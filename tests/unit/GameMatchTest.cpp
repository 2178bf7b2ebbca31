// Whole matches, played headless by the match driver with fixed seeds and frame times.

#include "MatchDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    constexpr float Dt = 1.0f / 60.0f; // one step: 300 frames are 5 s
    constexpr int P5 = 16;             // the settings' default portal, at (1500, 0, 0)

    int ShipsToRelease(GameWorld& world)
    {
        int remaining = 0;
        for (Handle<Portal> portal : world.portals)
            remaining += portal->shipsToSpawn;
        return remaining;
    }

    int Kills(MatchDriver& driver)
    {
        int kills = 0;
        for (const Zorva::Test::PlayedSound& sound : driver.Audio().played)
            kills += sound.clipId == driver.Assets().explosionSound && sound.volume == 0.1f ? 1 : 0;
        return kills;
    }

    // A defence far beyond what a match pays for: Archers at level 3 along the route from
    // the portal at (1500, 0, 0) to the core.
    void BuildFortress(MatchDriver& driver)
    {
        driver.World().coins = 1.0e6f;
        const GridCell cells[] = {{13, 1}, {13, -1}, {12, 2}, {12, -2}, {10, 1}, {10, -1}, {8, 1}, {8, -1},
                                  {6, 1},  {6, -1},  {4, 1},  {4, -1},  {2, 1},  {2, -1}};
        for (GridCell cell : cells)
        {
            ASSERT_TRUE(driver.BuyTower(TowerKind::Archer, cell));
            ASSERT_TRUE(driver.UpgradeTower(cell));
            ASSERT_TRUE(driver.UpgradeTower(cell));
        }
        driver.World().coins = 0.0f;
    }
}

TEST(GameMatch, AnUndefendedMatchIsLostToTheFirstTwoWaves)
{
    MatchDriver driver;
    driver.Start(1234, MatchLength::TwoWaves, P5);
    GameWorld& world = driver.World();

    // Five seconds of empty field before the first wave.
    for (int frame = 1; frame < 300; ++frame)
    {
        driver.Step();
        ASSERT_EQ(0, world.wave) << "frame " << frame;
    }
    driver.Step();
    ASSERT_EQ(1, world.wave);
    EXPECT_EQ(driver.Assets().nextWaveSound, driver.Audio().played.back().clipId);

    // Every ship of the wave climbs, cruises and dives onto the core.
    std::map<int64_t, int> highestWaypoint;
    while (world.wave == 1 && driver.Outcome() == MatchOutcome::Running)
    {
        driver.Step();
        for (Handle<Ship> ship : world.ships)
        {
            int& highest = highestWaypoint[ship->id];
            EXPECT_LE(ship->steering.waypointIndex, highest + 1) << "one waypoint per frame at most";
            highest = std::max(highest, ship->steering.waypointIndex);
        }
    }
    ASSERT_EQ(2, world.wave);
    EXPECT_EQ(50u, highestWaypoint.size());
    for (const auto& [id, highest] : highestWaypoint)
        EXPECT_EQ(2, highest) << "ship " << id;
    EXPECT_EQ(50, world.lives);
    EXPECT_EQ(50.0f, world.coins);

    // The second wave's hundred ships take the remaining fifty lives.
    EXPECT_TRUE(driver.RunToEnd(300.0f));
    EXPECT_EQ(MatchOutcome::Lost, driver.Outcome());
    EXPECT_LE(world.lives, 0);
    EXPECT_EQ(100, driver.Audio().CountPlays(driver.Assets().explosionSound));
    EXPECT_EQ(driver.Assets().gameOverSound, driver.Audio().played.back().clipId);

    MatchResults results = driver.Finish();
    EXPECT_EQ(2, results.maxWave);
    EXPECT_EQ(50.0f, results.coins);
    EXPECT_EQ(50.0f, results.totalCoins);
    EXPECT_EQ(0, results.towers);
}

TEST(GameMatch, AStrongDefenceWinsTheThreeWaveMatchAfterTheBoss)
{
    MatchDriver driver;
    driver.Start(77, MatchLength::TwoWaves, P5);
    BuildFortress(driver);
    GameWorld& world = driver.World();

    int bossesSeen = 0;
    bool hadBoss = false;
    int shipsBeforeLastStep = -1;
    while (driver.Outcome() == MatchOutcome::Running && driver.Time() < 600.0f)
    {
        int shipsBefore = world.ships.Count();
        bool bossBefore = driver.Game().GetFlow().IsBossSpawned();
        shipsBeforeLastStep = shipsBefore;
        driver.Step();
        if (!bossBefore && driver.Game().GetFlow().IsBossSpawned())
        {
            ++bossesSeen;
            // Spawned in the final wave, nothing left to release, at most ten ships alive. A
            // defence this strong empties the field while a wave is still being released, so
            // the wave timer runs and a later wave may replace the rest of the third.
            EXPECT_GE(world.wave, 3);
            EXPECT_EQ(0, ShipsToRelease(world));
            int alive = 0;
            for (Handle<Ship> ship : world.ships)
                alive += ship->isBoss ? 0 : 1;
            EXPECT_LE(alive, 10);
        }
        for (Handle<Ship> ship : world.ships)
            hadBoss |= ship->isBoss;
    }
    ASSERT_EQ(MatchOutcome::Won, driver.Outcome());
    EXPECT_EQ(1, bossesSeen);
    EXPECT_TRUE(hadBoss);
    // The last ship was removed in the frame before and flushed at the start of this one.
    EXPECT_EQ(1, shipsBeforeLastStep);
    EXPECT_EQ(0, world.ships.Count());
    EXPECT_EQ(100, world.lives);

    // Every ship released was shot down, for 5 coins each.
    const int kills = Kills(driver);
    EXPECT_GE(kills, 150);
    EXPECT_EQ(0, driver.Audio().CountPlays(driver.Assets().explosionSound) - kills); // none reached the core
    EXPECT_EQ(driver.Assets().winGameSound, driver.Audio().played.back().clipId);
    const int wave = world.wave;
    MatchResults results = driver.Finish();
    EXPECT_EQ(wave, results.maxWave);
    EXPECT_EQ(5.0f * static_cast<float>(kills), results.coins);
    EXPECT_EQ(50.0f + 5.0f * static_cast<float>(kills), results.totalCoins);
    EXPECT_EQ(14, results.towers);
}

TEST(GameMatch, EndlessModeHasNoBossAndNoVictory)
{
    MatchDriver driver;
    driver.Start(5, MatchLength::Endless, P5);
    BuildFortress(driver);
    GameWorld& world = driver.World();
    EXPECT_EQ(32, world.asteroids.Count());

    // Past the wave where a three-wave match would have met its boss and ended.
    ASSERT_TRUE(driver.StepUntil([&] { return world.wave == 4 && world.ships.Count() == 0; }, 900.0f));
    EXPECT_FALSE(driver.Game().GetFlow().IsBossSpawned());
    for (int frame = 0; frame < 60; ++frame)
        driver.Step();
    EXPECT_EQ(MatchOutcome::Running, driver.Outcome());

    // Only defeat ends it.
    world.lives = 0;
    driver.Step();
    EXPECT_EQ(MatchOutcome::Lost, driver.Outcome());
    EXPECT_EQ(4, driver.Finish().maxWave);
}

TEST(GameMatch, APausedMatchKeepsItsWholeState)
{
    // Two matches from one seed; one is paused with Escape half-way and resumed later. While
    // paused the screen neither flushes, steps the physics nor updates the layer.
    auto play = [](bool pause) {
        MatchDriver driver;
        driver.Start(99, MatchLength::TwoWaves, P5);
        driver.BuyTower(TowerKind::Archer, GridCell{12, 1});
        driver.BuyTower(TowerKind::Canon, GridCell{12, -1});
        for (int frame = 0; frame < 1800; ++frame)
        {
            driver.Ui().IO().KeysDown[InputKeys::Escape] = pause && frame == 1200;
            driver.Step();
            if (pause && frame == 1200)
            {
                EXPECT_TRUE(driver.IsPaused());
                uint64_t atPause = driver.StateHash();
                int towers = driver.World().towers.Count();
                for (int paused = 0; paused < 300; ++paused)
                {
                    driver.Step(); // the layer is not current: nothing runs
                    driver.Ui().BeginFrame(Dt);
                    driver.Ui().EndFrame();
                }
                EXPECT_EQ(atPause, driver.StateHash());
                EXPECT_EQ(towers, driver.World().towers.Count());
                driver.Resume();
            }
        }
        EXPECT_EQ(MatchOutcome::Running, driver.Outcome());
        return driver.StateHash();
    };
    uint64_t paused = play(true);
    uint64_t straight = play(false);
    EXPECT_EQ(straight, paused);
}

TEST(GameMatch, AFixedSeedMatchEndsInThePinnedState)
{
    // Catches any change to the simulation: entities, systems, physics, random draws. If a
    // change is intended, run this test, check the new behaviour and pin the new value.
    // Pinned at steps of 1/60 s, the only step a match takes.
    MatchDriver driver;
    driver.Start(2024, MatchLength::TwoWaves, 16 | 2);
    ASSERT_TRUE(driver.BuyTower(TowerKind::Archer, GridCell{12, 1}));
    ASSERT_TRUE(driver.BuyTower(TowerKind::Canon, GridCell{1, -12}));
    ASSERT_TRUE(driver.BuyTower(TowerKind::Archer, GridCell{3, 2}));
    for (int frame = 0; frame < 60 * 40; ++frame)
        driver.Step();
    ASSERT_TRUE(driver.UpgradeTower(GridCell{12, 1}) || driver.World().coins < 200.0f);
    for (int frame = 0; frame < 60 * 40; ++frame)
        driver.Step();
    EXPECT_EQ(MatchOutcome::Running, driver.Outcome());
    EXPECT_EQ(9420698339731920494ull, driver.StateHash());
}

TEST(GameMatch, TheTwoWaveDefenceOfTheDefaultPortalWinsWithTheCoinsItEarns)
{
    // The build order handed to the end-to-end test: each step as soon as the coins allow,
    // from the starting 50 coins and the 5 per kill only. "3 Waves (Super Easy)" is the win
    // condition 3; the settings' default portal mask is 16.
    struct Step
    {
        char action; // Archer, Canon, Upgrade
        GridCell cell;
    };
    const std::vector<Step> order = {
        {'A', {8, 1}},  {'C', {12, 0}}, {'A', {8, -1}}, {'C', {12, 1}}, {'C', {12, -1}}, {'A', {10, 0}},
        {'U', {8, 1}},  {'U', {8, -1}}, {'U', {8, 1}},  {'A', {9, 1}},  {'A', {9, -1}},  {'U', {8, -1}},
    };
    MatchDriver driver;
    driver.Start(1, MatchLength::TwoWaves, P5);
    size_t next = 0;
    while (driver.Outcome() == MatchOutcome::Running && driver.Time() < 400.0f)
    {
        while (next < order.size())
        {
            const Step& step = order[next];
            bool done = step.action == 'U' ? driver.UpgradeTower(step.cell)
                                           : driver.BuyTower(step.action == 'A' ? TowerKind::Archer : TowerKind::Canon,
                                                             step.cell);
            if (!done)
                break;
            ++next;
        }
        driver.Step();
    }
    EXPECT_EQ(MatchOutcome::Won, driver.Outcome());
    EXPECT_GE(next, 11u); // the last upgrade (600 coins) is not needed
    EXPECT_GT(driver.World().lives, 50);
    EXPECT_EQ(0, driver.World().ships.Count());
}
