// Ship steering and the outcome of a physics step for a ship: core reached, bullet hits,
// asteroids brushed, waypoints taken.

#include "SystemFixture.h"

#include "Zorvigil/Systems/BulletSystem.h"
#include "Zorvigil/Systems/ShipSystem.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    // Wires one ShipSystem and one BulletSystem to the fixture's context and puts the core at the
    // origin, so a ship added near the origin touches it while ships at y 500 stay clear of it.
    class ShipSystemTest : public Test::SystemFixture
    {
    protected:
        ShipSystemTest() : m_ships(Context()), m_bullets(Context()) { World().core.Init(glm::vec3(0.0f)); }

        // The radius is set after Init so that the given radius, and not anything Init chose, is
        // what the physics step uses for contacts.
        Asteroid& AddAsteroid(const glm::vec3& position, float radius)
        {
            Handle<Asteroid> asteroid = World().asteroids.Add(Physics());
            asteroid->Init(position, World().random);
            asteroid->physics.SetRadius(radius);
            return *asteroid;
        }

        // A frame as the game runs it: the physics step (dt 0: nothing moves, contacts are
        // found), then the bullets and the ships.
        void Frame()
        {
            Physics()->Update(0.0f, 0);
            // Bullets run before ships, so in a frame with a hit the bullet is already gone when
            // the ship system runs; the bullet-kill test below checks that the reward is still
            // paid.
            m_bullets.Run(0.0f);
            m_ships.Run(0.0f);
        }

        ShipSystem m_ships;
        BulletSystem m_bullets;
    };

    // Each axis gets its own EXPECT_NEAR, so a failure names the component that is off.
    void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance);
        EXPECT_NEAR(expected.y, actual.y, tolerance);
        EXPECT_NEAR(expected.z, actual.z, tolerance);
    }
}

// (3, 4, 0) has length 5; with a limit of 2 it is scaled by 2/5 to (1.2, 1.6, 0). A limit of 10
// leaves it as it is. The exact EXPECT_EQ on the zero vector would fail if it came back as NaN.
TEST(ShipSystemTruncate, ShortensLongVectorsAndKeepsZero)
{
    ExpectVec(glm::vec3(1.2f, 1.6f, 0.0f), ShipSystem::Truncate(glm::vec3(3.0f, 4.0f, 0.0f), 2.0f));
    ExpectVec(glm::vec3(3.0f, 4.0f, 0.0f), ShipSystem::Truncate(glm::vec3(3.0f, 4.0f, 0.0f), 10.0f));
    EXPECT_EQ(glm::vec3(0.0f), ShipSystem::Truncate(glm::vec3(0.0f), 2.0f));
}

// A ship at y 20 overlaps the core at the origin, so one frame removes it, costs exactly one life,
// pays nothing, raises one CoreHit event and plays the explosion at 0.3.
TEST_F(ShipSystemTest, AShipReachingTheCoreCostsALifeAndShakesTheCamera)
{
    AddShip(glm::vec3(0.0f, 20.0f, 0.0f));
    Frame();
    EXPECT_EQ(99, World().lives);
    EXPECT_EQ(50.0f, World().coins); // no reward
    // The step reports the hit with the camera shake it asks for.
    ASSERT_EQ(1, World().events.count);
    EXPECT_EQ(MatchEvent::CoreHit, World().events[0].kind);
    EXPECT_GE(World().events[0].shake, 5);
    EXPECT_LE(World().events[0].shake, 10);
    EXPECT_EQ(0, ValidShips());
    ASSERT_EQ(1u, m_driver.Audio().played.size());
    EXPECT_EQ(m_driver.Assets().explosionSound, m_driver.Audio().played[0].clipId);
    EXPECT_FLOAT_EQ(0.3f, m_driver.Audio().played[0].volume);
}

// The boss sets lives to -1 at once instead of taking one away.
TEST_F(ShipSystemTest, TheBossReachingTheCoreEndsTheMatch)
{
    AddShip(glm::vec3(0.0f, 20.0f, 0.0f)).isBoss = true;
    Frame();
    EXPECT_EQ(-1, World().lives);
}

// Health 20 against a bullet of damage 20 placed 5 away: the ship dies and pays 5 coins, 50 to 55,
// in both the balance and the running total. The kill sound plays at 0.1, unlike the 0.3 of a core
// hit.
TEST_F(ShipSystemTest, AShipKilledByABulletPaysFiveCoinsEvenThoughTheBulletIsGone)
{
    Ship& ship = AddShip(glm::vec3(0.0f, 500.0f, 0.0f));
    ship.health = 20.0f;
    AddBullet(glm::vec3(5.0f, 500.0f, 0.0f), glm::vec3(0.0f), 20.0f);
    Frame(); // the bullet system removes the bullet before the ship system runs
    EXPECT_EQ(0, ValidShips());
    EXPECT_EQ(55.0f, World().coins);
    EXPECT_EQ(55.0f, World().totalCoins);
    ASSERT_EQ(1u, m_driver.Audio().played.size());
    EXPECT_FLOAT_EQ(0.1f, m_driver.Audio().played[0].volume);
}

// 50 from waypoint 0 is within the 100 that would normally advance the index, so the unchanged
// index shows the collision is what holds it. Health goes from 100 to 70 after the 30 damage.
TEST_F(ShipSystemTest, ASurvivingShipLosesTheDamageAndStaysOnItsWaypoint)
{
    Ship& ship = AddShip(glm::vec3(0.0f));
    Place(ship, ship.steering.waypoints[0] + glm::vec3(0.0f, -50.0f, 0.0f));
    AddBullet(ship.transform.position + glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), 30.0f);
    Frame();
    EXPECT_FLOAT_EQ(70.0f, ship.health);
    EXPECT_EQ(0, ship.steering.waypointIndex); // a frame with a collision takes no waypoint
    EXPECT_EQ(1, ValidShips());
}

// Each bullet touches only one ship, but the ships 15 apart touch each other. Both land in one
// group and each takes 20 + 30 = 50, leaving 50.
TEST_F(ShipSystemTest, ShipsInOneContactGroupTakeTheDamageOfEveryBulletInIt)
{
    Ship& a = AddShip(glm::vec3(0.0f, 500.0f, 0.0f));
    Ship& b = AddShip(glm::vec3(15.0f, 500.0f, 0.0f));
    AddBullet(glm::vec3(-10.0f, 500.0f, 0.0f), glm::vec3(0.0f), 20.0f); // touches a only
    AddBullet(glm::vec3(25.0f, 500.0f, 0.0f), glm::vec3(0.0f), 30.0f);  // touches b only
    Frame();
    EXPECT_FLOAT_EQ(50.0f, a.health);
    EXPECT_FLOAT_EQ(50.0f, b.health);
}

// An asteroid of radius 30 whose centre is 30 away overlaps the ship. That contact alone keeps the
// ship on waypoint 0, though it is within 100 of it.
TEST_F(ShipSystemTest, AShipBrushingAnAsteroidTakesNoWaypoint)
{
    Ship& ship = AddShip(glm::vec3(0.0f));
    Place(ship, ship.steering.waypoints[0] + glm::vec3(0.0f, -50.0f, 0.0f));
    AddAsteroid(ship.transform.position + glm::vec3(30.0f, 0.0f, 0.0f), 30.0f);
    Frame();
    EXPECT_EQ(0, ship.steering.waypointIndex);
    EXPECT_EQ(1, ValidShips());
}

// 99 below waypoint 0 is just inside the distance of 100, so the index goes to 1 and the target
// becomes waypoints[1].
TEST_F(ShipSystemTest, AShipWithin100OfItsTargetTakesTheNextWaypointOnePerFrame)
{
    Ship& ship = AddShip(glm::vec3(0.0f));
    Place(ship, ship.steering.waypoints[0] + glm::vec3(0.0f, -99.0f, 0.0f));
    Frame();
    EXPECT_EQ(1, ship.steering.waypointIndex);
    EXPECT_EQ(ship.steering.waypoints[1], ship.steering.target);

    Place(ship, ship.steering.waypoints[1] + glm::vec3(0.0f, 0.0f, 50.0f));
    Frame();
    EXPECT_EQ(2, ship.steering.waypointIndex);
    // Placed away from every waypoint, the index still stays at 2 and does not run past the last
    // waypoint.
    Place(ship, glm::vec3(0.0f, 300.0f, 0.0f));
    Frame();
    EXPECT_EQ(2, ship.steering.waypointIndex); // the core is the last one
}

// The transform starts wrong on purpose at (1, 1, 1). Run copies the body's position over it and
// cuts the speed of 500 down to a length of 100.
TEST_F(ShipSystemTest, TheUpdateFollowsTheBodyAndCapsItsVelocity)
{
    Ship& ship = AddShip(glm::vec3(0.0f, 400.0f, 700.0f));
    ship.physics.SetVelocity(glm::vec3(0.0f, 0.0f, 500.0f));
    ship.transform.position = glm::vec3(1.0f);
    m_ships.Run(0.0f);
    EXPECT_EQ(glm::vec3(0.0f, 400.0f, 700.0f), ship.transform.position);
    EXPECT_NEAR(100.0f, glm::length(ship.physics.GetVelocity()), 1e-3f);
}

// Desired velocity is the direction to the target times 100, which is (0, 100, 0). Subtracting the
// current (10, 0, 0) gives the steering force (-10, 100, 0).
TEST_F(ShipSystemTest, SeekAsksForFullSpeedTowardsTheTarget)
{
    Ship& ship = AddShip(glm::vec3(0.0f, 0.0f, 0.0f));
    ship.steering.target = glm::vec3(0.0f, 300.0f, 0.0f);
    ship.physics.SetVelocity(glm::vec3(10.0f, 0.0f, 0.0f));
    ExpectVec(glm::vec3(-10.0f, 100.0f, 0.0f), m_ships.Seek(&ship));
}

namespace
{
    // One row of the avoidance table. waypointIndex picks the leg of the flight; only index 1
    // expects a push.
    struct AvoidCase
    {
        const char* name;
        int waypointIndex;
        glm::vec3 asteroid; // relative to the ship, which flies along +x
        // The exact result expected from AvoidAsteroids.
        glm::vec3 force;
    };

    class Avoidance : public ::testing::TestWithParam<AvoidCase>
    {
    };
}

TEST_P(Avoidance, OnlyTheCruiseAvoidsAndOnlyWhatLiesAhead)
{
    const AvoidCase& c = GetParam();
    MatchDriver driver;
    ShipSystem system(driver.Context());
    PhysicsEngine* pPhysics = driver.App().GetPhysicsEngine();
    Handle<Ship> ship = driver.World().ships.Add(pPhysics);
    ship->Init(glm::vec3(1500.0f, -15.0f, 0.0f), 1, ShipKind::Normal, 1, driver.World().random);
    const glm::vec3 pos(0.0f, 300.0f, 0.0f);
    // The position is overwritten after Init so that every asteroid offset in the table is
    // measured from (0, 300, 0).
    ship->transform.position = pos;
    // The ship flies along +x at 100; "ahead" and "behind" in the table refer to this direction.
    ship->physics.SetVelocity(glm::vec3(100.0f, 0.0f, 0.0f));
    ship->steering.waypointIndex = c.waypointIndex;
    Handle<Asteroid> asteroid = driver.World().asteroids.Add(pPhysics);
    asteroid->Init(pos + c.asteroid, driver.World().random);
    asteroid->physics.SetRadius(40.0f); // with the ship's 10 and the margin 50: 100
    ExpectVec(c.force, system.AvoidAsteroids(&*ship));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Avoidance,
    ::testing::Values(AvoidCase{"Beside", 1, {0.0f, 0.0f, 60.0f}, {0.0f, 0.0f, -40.0f}},
                      AvoidCase{"Ahead", 1, {300.0f, 0.0f, -70.0f}, {0.0f, 0.0f, 30.0f}},
                      AvoidCase{"JustBehind", 1, {-9.5f, 0.0f, 60.0f}, {0.0f, 0.0f, -40.0f}},
                      AvoidCase{"TenBehind", 1, {-10.0f, 0.0f, 60.0f}, {0.0f, 0.0f, 0.0f}},
                      AvoidCase{"TooFarAside", 1, {300.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 0.0f}},
                      AvoidCase{"Climbing", 0, {300.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}},
                      AvoidCase{"Diving", 2, {300.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<AvoidCase>& info) { return info.param.name; });

// Only the nearer asteroid, at x 200 and z 50, pushes: 50 - 100 = -50 in z. The farther one would
// push +50 and is ignored.
TEST_F(ShipSystemTest, OfTwoAsteroidsAheadTheNearerPushes)
{
    Ship& ship = AddShip(glm::vec3(0.0f, 300.0f, 0.0f));
    ship.physics.SetVelocity(glm::vec3(100.0f, 0.0f, 0.0f));
    ship.steering.waypointIndex = 1;
    AddAsteroid(glm::vec3(400.0f, 300.0f, -50.0f), 40.0f);
    AddAsteroid(glm::vec3(200.0f, 300.0f, 50.0f), 40.0f);
    ExpectVec(glm::vec3(0.0f, 0.0f, -50.0f), m_ships.AvoidAsteroids(&ship));
}

// near is 50 from ship and inside 100, so each is pushed directly away from the other with unit
// length. far is 150 from ship and 200 from near, so it gets no push.
TEST_F(ShipSystemTest, SeparationPushesAwayFromShipsCloserThan100)
{
    Ship& ship = AddShip(glm::vec3(0.0f, 500.0f, 0.0f));
    Ship& near = AddShip(glm::vec3(50.0f, 500.0f, 0.0f));
    Ship& far = AddShip(glm::vec3(-150.0f, 500.0f, 0.0f));
    Physics()->Update(0.0f, 0);
    ExpectVec(glm::vec3(-1.0f, 0.0f, 0.0f), m_ships.Separate(&ship));
    ExpectVec(glm::vec3(0.0f), m_ships.Separate(&far));
    ExpectVec(glm::vec3(1.0f, 0.0f, 0.0f), m_ships.Separate(&near));
}
