// Wave timing, shares and ship release of the portal controller.

#include "SystemFixture.h"

#include "Engine/Graphics/GraphicsEngine.h"
#include "Zorvigil/Entities/MapGrid.h"
#include "Zorvigil/Systems/PortalController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <glm/gtc/random.hpp>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    // Runs the portal controller by itself on the fixture's world, physics and driver. Each test
    // calls Run directly with its own frame times.
    class PortalControllerTest : public Test::SystemFixture
    {
    protected:
        // The base fixture is built first, so Context() is ready when the controller is
        // constructed from it.
        PortalControllerTest() : m_controller(Context()) {}

        void AddPortals(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                Handle<Portal> portal = World().portals.Add(Physics());
                // The second argument is the portal count including the portal just added, so the
                // first portal gets 1.
                portal->Init(PortalPlace(i), World().portals.Count());
            }
        }

        Portal& PortalAt(int slot) { return *World().portals.Get(slot); }

        // Shares are listed in the order the portals are iterated, which is the order the tests
        // expect them in.
        std::vector<int> Shares()
        {
            std::vector<int> shares;
            for (Handle<Portal> portal : World().portals)
                shares.push_back(portal->shipsToSpawn);
            return shares;
        }

        // Starts the next wave without releasing anything in the same frame.
        void StartWave()
        {
            // Only portal 0's timer starts waves, as OnlyTheFirstPortalStartsWaves shows. Its
            // timer is set 0.05 s short of the interval, and one 0.05 s run brings it exactly to
            // the interval.
            PortalAt(0).waveTimer = PortalAt(0).waveInterval - 0.05f;
            m_controller.Run(0.05f);
        }

        PortalController m_controller;
    };
}

TEST_F(PortalControllerTest, ThreePortalsShareTheFirstWave)
{
    AddPortals(3);
    StartWave();
    EXPECT_EQ(1, World().wave);
    // Wave 1 sends 50 ships, giving 17 to each portal, since 50 / 3 rounded up is 17. The last
    // portal takes the remaining 16.
    EXPECT_EQ((std::vector<int>{17, 17, 16}), Shares());
    EXPECT_EQ(0, World().ships.Count());
    // Starting a wave plays exactly one clip, the next-wave sound, at volume 0.8 without looping.
    ASSERT_EQ(1u, m_driver.Audio().played.size());
    EXPECT_EQ(m_driver.Assets().nextWaveSound, m_driver.Audio().played[0].clipId);
    EXPECT_FLOAT_EQ(0.8f, m_driver.Audio().played[0].volume);
    EXPECT_FALSE(m_driver.Audio().played[0].loop);
}

TEST_F(PortalControllerTest, EightPortalsShareTheSecondWaveWithTheRestOnTheLast)
{
    AddPortals(8);
    World().wave = 1;
    StartWave();
    EXPECT_EQ(2, World().wave);
    // Wave 2 sends 100 ships over 8 portals: 13 each, since 100 / 8 rounded up is 13. Seven
    // portals take 91, and the last takes the remaining 9.
    EXPECT_EQ((std::vector<int>{13, 13, 13, 13, 13, 13, 13, 9}), Shares());
}

TEST_F(PortalControllerTest, OnePortalSendsFiftyShipsPerWaveNumber)
{
    AddPortals(1);
    World().wave = 3;
    StartWave();
    // Going from wave 3 to wave 4 gives 4 × 50 = 200 ships to the single portal.
    EXPECT_EQ((std::vector<int>{200}), Shares());
}

TEST_F(PortalControllerTest, TheWaveTimerRunsOnlyOnAnEmptyFieldAndKeepsItsRemainder)
{
    AddPortals(1);
    Portal& portal = PortalAt(0);
    m_controller.Run(3.0f);
    EXPECT_FLOAT_EQ(3.0f, portal.waveTimer);

    Handle<Ship> ship = World().ships.Add(Physics());
    m_controller.Run(10.0f);
    EXPECT_FLOAT_EQ(3.0f, portal.waveTimer); // a ship exists: the timer stands still
    EXPECT_EQ(0, World().wave);

    // Remove alone does not drop the count. FlushRemoved is what empties the field, so without it
    // the timer would stay frozen.
    World().ships.Remove(ship);
    World().FlushRemoved();
    m_controller.Run(2.5f); // 5.5 s of empty field in total
    EXPECT_EQ(1, World().wave);
    // The timer reached 5.5 s, a wave started, and the 0.5 s past the threshold was kept instead
    // of being reset to zero.
    EXPECT_FLOAT_EQ(0.5f, portal.waveTimer);
}

TEST_F(PortalControllerTest, OnlyTheFirstPortalStartsWaves)
{
    AddPortals(2);
    // Even a timer far past any interval on the second portal starts no wave.
    PortalAt(1).waveTimer = 100.0f;
    m_controller.Run(0.01f);
    EXPECT_EQ(0, World().wave);
}

TEST_F(PortalControllerTest, ALongFrameReleasesOneShipAndTheTimerKeepsTheRest)
{
    AddPortals(1);
    Portal& portal = PortalAt(0);
    portal.shipsToSpawn = 3;
    // The wave timer is set so far negative that no wave can start during the test.
    portal.waveTimer = -1000.0f; // no new wave in this test

    // Only one ship is released per Run, even though a full second passed. Each release takes 0.2
    // s off the spawn timer: 1.0 → 0.8, then 0.6 and 0.4 on the following zero-length runs.
    m_controller.Run(1.0f);
    EXPECT_EQ(1, World().ships.Count());
    EXPECT_EQ(2, portal.shipsToSpawn);
    EXPECT_NEAR(0.8f, portal.spawnTimer, 1e-6f);

    m_controller.Run(0.0f);
    EXPECT_EQ(2, World().ships.Count());
    EXPECT_NEAR(0.6f, portal.spawnTimer, 1e-6f);
    m_controller.Run(0.0f);
    EXPECT_EQ(3, World().ships.Count());
    EXPECT_EQ(0, portal.shipsToSpawn);
    m_controller.Run(0.0f);
    EXPECT_EQ(3, World().ships.Count()); // share used up; the timer keeps its remainder
    EXPECT_NEAR(0.4f, portal.spawnTimer, 1e-6f);
}

TEST_F(PortalControllerTest, ReleasedShipsLeaveBelowThePortalForTheCurrentWave)
{
    AddPortals(1);
    Portal& portal = PortalAt(0);
    World().wave = 4;
    portal.shipsToSpawn = 1;
    portal.waveTimer = -1000.0f;
    m_controller.Run(0.2f);
    ASSERT_EQ(1, World().ships.Count());
    // The released ship is placed within 30 units of the portal's x, at height -15.
    Ship& ship = *World().ships.Get(0);
    EXPECT_NEAR(portal.transform.position.x, ship.transform.position.x, 30.0f);
    EXPECT_FLOAT_EQ(-15.0f, ship.transform.position.y);
    // Kind and wave show in the health: 160 for a Normal ship of wave 4, x1.5 or /1.5 otherwise.
    EXPECT_TRUE(ship.maxHealth == 160.0f || ship.maxHealth == 240.0f || ship.maxHealth == 160.0f / 1.5f);
}

namespace
{
    // A first roll in 0–100 and the ShipKind index it must produce.
    struct ChanceCase
    {
        int roll;
        int kind;
    };

    class ShipKindByRoll : public ::testing::TestWithParam<ChanceCase>
    {
    };

    // A seed whose first integer draw in 0 ... 100 is `roll`.
    unsigned SeedForRoll(int roll)
    {
        // Brute-force search over seeds 1 to 99999. It returns 0 if none gives the roll, which the
        // test rejects. It works only if the kind roll is the first Range(0, 100) draw after
        // seeding.
        for (unsigned seed = 1; seed < 100000; ++seed)
        {
            MatchRandom random(seed);
            if (random.Range(0, 100) == roll)
                return seed;
        }
        return 0;
    }
}

TEST_P(ShipKindByRoll, DefaultChancesSplitTheRollAtFiftyAndSeventy)
{
    // Rolls 0–50 give Normal, 51–70 Tank and 71–100 Scout. Both sides of each boundary are listed.
    const ChanceCase& c = GetParam();
    MatchDriver driver;
    PortalController controller(driver.Context());
    Handle<Portal> portal = driver.World().portals.Add(driver.App().GetPhysicsEngine());
    portal->Init(PortalPlace(4), 1);
    portal->shipsToSpawn = 1;
    portal->waveTimer = -1000.0f;
    driver.World().wave = 1;

    unsigned seed = SeedForRoll(c.roll);
    ASSERT_NE(0u, seed);
    // The world's generator is reseeded right before Run, so the ship's kind roll is the seed's
    // first draw.
    driver.World().random.Seed(seed);
    controller.Run(0.2f);
    ASSERT_EQ(1, driver.World().ships.Count());
    const Ship& ship = *driver.World().ships.Get(0);
    // Both tables are indexed by the kind value, so they rely on Normal, Tank and Scout being 0, 1
    // and 2. The health figures are for wave 1.
    const float health[3] = {100.0f, 150.0f, 100.0f / 1.5f};
    const uint32_t mesh[3] = {driver.Assets().speederBModel, driver.Assets().cargoAModel, driver.Assets().speederAModel};
    EXPECT_FLOAT_EQ(health[c.kind], ship.maxHealth);
    EXPECT_EQ(static_cast<int>(mesh[c.kind]), ship.meshId);
}

INSTANTIATE_TEST_SUITE_P(Table, ShipKindByRoll,
                         ::testing::Values(ChanceCase{0, ShipKind::Normal}, ChanceCase{50, ShipKind::Normal},
                                           ChanceCase{51, ShipKind::Tank}, ChanceCase{70, ShipKind::Tank},
                                           ChanceCase{71, ShipKind::Scout}, ChanceCase{100, ShipKind::Scout}));

TEST_F(PortalControllerTest, AFullShipPoolKeepsTheShipWaitingAtItsPortal)
{
    AddPortals(1);
    Portal& portal = PortalAt(0);
    PhysicsEngine* pPhysics = m_driver.App().GetPhysicsEngine();
    // The pool is filled to capacity with bare ships, so the controller has no free slot to
    // release into.
    while (World().ships.Count() < World().ships.Capacity())
        World().ships.Add(pPhysics);
    portal.shipsToSpawn = 2;

    m_controller.Run(0.5f);
    // A release that finds no slot does not use up the share.
    EXPECT_EQ(2, portal.shipsToSpawn);
    EXPECT_EQ(World().ships.Capacity(), World().ships.Count());

    Handle<Ship> first = World().ships.Get(0);
    World().ships.Remove(first);
    World().FlushRemoved();
    // Once a slot is free, a ship is released without further time passing. Its share drops to 1
    // and the pool is full again.
    m_controller.Run(0.0f);
    EXPECT_EQ(1, portal.shipsToSpawn);
    EXPECT_EQ(World().ships.Capacity(), World().ships.Count());
}
