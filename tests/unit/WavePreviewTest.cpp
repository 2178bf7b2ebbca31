// The next-wave line: its figures are the ones the portal controller then really uses (the
// countdown, the ships of the wave, the portals), and it reads as the player sees it.

#include "GameUiDriver.h"
#include "MatchDriver.h"

#include "Zorvigil/Hud/WavePreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using namespace Zorva;
using Zorva::Test::GameUiDriver;
using Zorva::Test::MatchDriver;

namespace
{
    constexpr float Dt = 1.0f / 60.0f;

    std::string Line(GameWorld& world, int winCondition, bool boss)
    {
        char text[128];
        FormatWavePreview(PreviewNextWave(world, winCondition, boss), text, sizeof text);
        return text;
    }

    int ShipsToSpawn(GameWorld& world)
    {
        int n = 0;
        for (Handle<Portal> portal : world.portals)
            n += portal->shipsToSpawn;
        return n;
    }

    int PopCount(int mask)
    {
        int n = 0;
        for (; mask != 0; mask &= mask - 1)
            ++n;
        return n;
    }
}

// The countdown and the size announced before each of the first waves are what happens: the wave
// starts when the countdown runs out and hands the portals exactly that many ships.
TEST(WavePreview, AnnouncesWhatThePortalControllerThenDoes)
{
    for (int mask : {16, 1 | 4 | 16, 0xFF})
    {
        SCOPED_TRACE(testing::Message() << "portal mask " << mask);
        MatchDriver driver;
        driver.Start(3, 20, mask);
        GameWorld& world = driver.World();
        for (int wave = 1; wave <= 2; ++wave)
        {
            // Clear the field as the towers would, then read the line at once.
            for (Handle<Ship> ship : world.ships)
                world.ships.Remove(ship);
            for (Handle<Portal> portal : world.portals)
                portal->shipsToSpawn = 0;
            world.FlushRemoved();
            const WavePreview before = PreviewNextWave(world, 20, false);
            ASSERT_EQ(before.state, WavePreview::Countdown);
            EXPECT_EQ(before.wave, wave);
            EXPECT_EQ(before.portals, PopCount(mask));

            const float start = driver.Time();
            ASSERT_TRUE(driver.StepUntil([&] { return world.wave == wave; }, 30.0f));
            EXPECT_NEAR(driver.Time() - start, before.seconds, 1.5f * Dt) << "the countdown";
            // Ships leave at the frame the wave starts at the earliest.
            EXPECT_EQ(ShipsToSpawn(world) + world.ships.Count(), before.ships) << "the wave's size";
        }
    }
}

struct LineCase
{
    const char* name;
    int winCondition;
    int wave;
    bool shipsOut;     // a ship is flying
    float timer;       // the wave timer's seconds
    bool boss;
    const char* expected;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class WaveLineTest : public testing::TestWithParam<LineCase>
{
};

TEST_P(WaveLineTest, Reads)
{
    const LineCase& c = GetParam();
    MatchDriver driver;
    driver.Start(1, c.winCondition, 1 | 16 | 128);
    GameWorld& world = driver.World();
    world.wave = c.wave;
    world.portals.Get(0)->waveTimer = c.timer;
    if (c.shipsOut)
        world.ships.Add(driver.App().GetPhysicsEngine())->Init(glm::vec3(0.0f, 100.0f, 900.0f), 1, 0, 1, world.random);
    EXPECT_EQ(Line(world, c.winCondition, c.boss), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    States, WaveLineTest,
    testing::Values(
        LineCase{"FirstCountdown", 5, 0, false, 0.0f, false, "Next wave in 5 s: 50 ships from 3 portals"},
        // Whole seconds, rounded up: 3.8 s left reads 4.
        LineCase{"RoundedUp", 5, 0, false, 1.2f, false, "Next wave in 4 s: 50 ships from 3 portals"},
        LineCase{"WhileShipsFly", 5, 2, true, 0.0f, false,
                 "Next wave once the field is clear: 150 ships from 3 portals"},
        LineCase{"BeforeTheFinal", 5, 4, false, 2.0f, false,
                 "Final wave in 3 s: 250 ships from 3 portals, then the boss"},
        LineCase{"InTheFinal", 5, 5, true, 0.0f, false, "Final wave: the boss comes when at most 10 ships are left"},
        LineCase{"BossOut", 5, 5, true, 0.0f, true, "Final wave: the boss is here"},
        LineCase{"EndlessNeverFinal", MatchLength::Endless, 40, false, 0.0f, false, "Next wave in 5 s: 2050 ships from 3 portals"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(WavePreview, OnePortalAndNoPortal)
{
    MatchDriver driver;
    driver.Start(1, MatchLength::TwoWaves, 16);
    EXPECT_EQ(Line(driver.World(), 3, false), "Next wave in 5 s: 50 ships from 1 portal");
    driver.World().RemoveAll();
    driver.World().FlushRemoved();
    EXPECT_EQ(Line(driver.World(), 3, false), "") << "no portal times the waves";
}

// In a match the line is on screen at the top, over the map, and follows the countdown.
TEST(WavePreview, TheHeadsUpDisplayShowsTheLine)
{
    GameUiDriver game(1 | 16);
    ASSERT_TRUE(game.Text().Contains("Next wave in 5 s: 50 ships from 2 portals"));
    const Zorva::Test::ScreenTextRun* pRun = game.Text().Find("Next wave in 5 s: 50 ships from 2 portals");
    EXPECT_LT(pRun->Centre().y, 40.0f);
    EXPECT_NEAR(pRun->Centre().x, 512.0f, 2.0f);
    game.Frames(70); // a little over a second
    EXPECT_TRUE(game.Text().Contains("Next wave in 4 s: 50 ships from 2 portals"));
}
