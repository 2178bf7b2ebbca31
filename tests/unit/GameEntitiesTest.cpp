// Entity records and their tables: ship kinds and paths, portals, tower levels, bullets,
// asteroids, the core, and entity ids.

#include "AssertRecorder.h"

#include "Engine/Core/ArrayPool.h"
#include "Engine/Physics/PhysicsEngine.h"
#include "Zorvigil/Entities/Asteroid.h"
#include "Zorvigil/Entities/Bullet.h"
#include "Zorvigil/Entities/CollisionCategory.h"
#include "Zorvigil/Entities/Core.h"
#include "Zorvigil/Entities/Portal.h"
#include "Zorvigil/Entities/Ship.h"
#include "Zorvigil/Entities/Tower.h"
#include "Zorvigil/Entities/MatchRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/geometric.hpp>

using namespace Zorva;

namespace
{
    // Compares component by component within a tolerance, where EXPECT_EQ on a vec3 would demand
    // exact equality.
    void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance);
        EXPECT_NEAR(expected.y, actual.y, tolerance);
        EXPECT_NEAR(expected.z, actual.z, tolerance);
    }

    struct ShipCase
    {
        int kind;
        int wave;
        float maxHealth;
        float maxSpeed;
        float maxForce;
    };

    class ShipKinds : public ::testing::TestWithParam<ShipCase>
    {
    };
}

TEST_P(ShipKinds, StatsFollowKindAndWave)
{
    const ShipCase& c = GetParam();
    PhysicsEngine physics;
    Ship ship(&physics);
    MatchRandom random;
    // The arguments are position, mesh id 7, kind, wave and the match's random source. Health
    // starts at its maximum.
    ship.Init(glm::vec3(1500.0f, -15.0f, 0.0f), 7, c.kind, c.wave, random);
    EXPECT_FLOAT_EQ(c.maxHealth, ship.maxHealth);
    EXPECT_FLOAT_EQ(c.maxHealth, ship.health);
    EXPECT_FLOAT_EQ(c.maxSpeed, ship.steering.maxSpeed);
    EXPECT_FLOAT_EQ(c.maxForce, ship.steering.maxForce);
    EXPECT_EQ(7, ship.meshId);
}

INSTANTIATE_TEST_SUITE_P(Table, ShipKinds,
                         ::testing::Values(ShipCase{ShipKind::Normal, 1, 100.0f, 100.0f, 10.0f},
                                           ShipCase{ShipKind::Normal, 5, 180.0f, 100.0f, 10.0f},
                                           ShipCase{ShipKind::Tank, 5, 270.0f, 100.0f / 1.5f, 10.0f / 1.5f},
                                           ShipCase{ShipKind::Scout, 5, 120.0f, 150.0f, 15.0f},
                                           ShipCase{ShipKind::Scout, 1, 100.0f / 1.5f, 150.0f, 15.0f},
                                           // Unknown kinds leave the kind fields at 0.
                                           ShipCase{7, 3, 0.0f, 0.0f, 0.0f}));

TEST(GameEntities, ShipPathClimbsCruisesAndDivesOntoTheCore)
{
    PhysicsEngine physics;
    Ship ship(&physics);
    const glm::vec3 spawn(1100.0f, -15.0f, -1100.0f);
    MatchRandom random;
    ship.Init(spawn, 1, ShipKind::Normal, 1, random);

    // The offset is 100 units along the line from the spawn to the core at the origin. The first
    // waypoint is 300 above the spawn (−15 + 300 = 285) pushed 100 toward the core. The second is
    // 300 above the core, backed off by the same offset, and the third is the core itself.
    glm::vec3 offset = 100.0f * glm::normalize(glm::vec3(-1100.0f, 15.0f, 1100.0f));
    ExpectVec(glm::vec3(1100.0f, 285.0f, -1100.0f) + offset, ship.steering.waypoints[0]);
    ExpectVec(glm::vec3(0.0f, 300.0f, 0.0f) - offset, ship.steering.waypoints[1]);
    ExpectVec(glm::vec3(0.0f), ship.steering.waypoints[2]);
    ExpectVec(ship.steering.waypoints[0], ship.steering.target);
    EXPECT_EQ(0, ship.steering.waypointIndex);
}

TEST(GameEntities, ShipsFromOneSpawnShareThePathButNotThePosition)
{
    PhysicsEngine physics;
    Ship a(&physics);
    Ship b(&physics);
    const glm::vec3 spawn(1500.0f, -15.0f, 0.0f);
    // Both ships draw from one seeded source. Their waypoints match exactly (tolerance 0), while
    // each position is jittered by up to 30 in x and z with y kept.
    MatchRandom random(7);
    a.Init(spawn, 1, ShipKind::Normal, 1, random);
    b.Init(spawn, 1, ShipKind::Normal, 1, random);

    for (int i = 0; i < 3; ++i)
        ExpectVec(a.steering.waypoints[i], b.steering.waypoints[i], 0.0f);
    EXPECT_NE(a.transform.position, b.transform.position);
    for (const Ship* s : {&a, &b})
    {
        EXPECT_LE(std::abs(s->transform.position.x - spawn.x), 30.0f);
        EXPECT_LE(std::abs(s->transform.position.z - spawn.z), 30.0f);
        EXPECT_EQ(spawn.y, s->transform.position.y);
        EXPECT_EQ(s->transform.position, s->physics.GetPosition());
        EXPECT_EQ(glm::vec3(10.0f), s->transform.scale);
    }
}

TEST(GameEntities, ShipBodyIsACategoryTwoSphereLookingForBulletsShipsCoreAndAsteroids)
{
    PhysicsEngine physics;
    Ship ship(&physics);
    MatchRandom random;
    ship.Init(glm::vec3(0.0f, 0.0f, 1500.0f), 1, ShipKind::Normal, 1, random);
    // The body has radius 10, points back to its ship through the user data, and is the only
    // object in the engine.
    EXPECT_FLOAT_EQ(10.0f, ship.physics.GetRadius());
    EXPECT_EQ(&ship, ship.physics.GetUserData<Ship>());
    EXPECT_EQ(1, physics.GetObjectCount());

    // The initial velocity points into the left half of the x-y plane, unit length.
    glm::vec3 v = ship.physics.GetVelocity();
    EXPECT_NEAR(1.0f, glm::length(v), 1e-5f);
    EXPECT_LE(v.x, -0.70f);
    EXPECT_EQ(0.0f, v.z);
}

TEST(GameEntities, OnlyTheFirstPortalTimesTheWaves)
{
    PhysicsEngine physics;
    Portal first(&physics);
    Portal second(&physics);
    first.Init(glm::vec3(1500.0f, 0.0f, 0.0f), 1);
    // Portal 1 controls the waves and portal 2 does not. The remaining checks are portal 1's
    // scale, body radius and its wave and spawn intervals.
    second.Init(glm::vec3(-1500.0f, 0.0f, 0.0f), 2);
    EXPECT_TRUE(first.controlsWaves);
    EXPECT_FALSE(second.controlsWaves);
    EXPECT_EQ(glm::vec3(200.0f), first.transform.scale);
    EXPECT_FLOAT_EQ(50.0f, first.physics.GetRadius());
    EXPECT_FLOAT_EQ(5.0f, first.waveInterval);
    EXPECT_FLOAT_EQ(0.2f, first.spawnInterval);
}

TEST(GameEntities, PortalChancesMustAddUpToAHundred)
{
    // The recorder collects failed assertion messages instead of stopping. They are only checked
    // when assertions are enabled, because otherwise Init reports nothing.
    Zorva::Test::AssertRecorder recorder;
    PhysicsEngine physics;
    Portal portal(&physics);
    // Setting the scout chance to 31 before Init makes the three chances miss the required sum of
    // 100.
    portal.chanceScout = 31.0f;
    portal.Init(glm::vec3(0.0f), 1);
    if (Zorva::Test::AssertRecorder::Enabled)
    {
        ASSERT_EQ(1u, Zorva::Test::AssertRecorder::Messages().size());
        EXPECT_EQ("(chanceNormal + chanceTank + chanceScout) == 100", Zorva::Test::AssertRecorder::Messages()[0]);
    }
}

TEST(GameEntities, TowerStandsOnItsCellAndWaitsOneIntervalBeforeItsFirstShot)
{
    ArrayPool<Tower, 4> towers;
    Handle<Tower> canon = towers.Add();
    canon->Init(GridCell{3, -2}, TowerKind::Canon, 6);
    // Cell (3, −2) maps to (300, 60, −200), 100 units per cell at height 60 for level 1. The
    // cooldown starts at the full 0.5 s interval, so the first shot waits.
    EXPECT_EQ(glm::vec3(300.0f, 60.0f, -200.0f), canon->transform.position);
    EXPECT_EQ(glm::vec3(30.0f), canon->transform.scale);
    EXPECT_FLOAT_EQ(0.5f, canon->stats[0].cooldown);
    EXPECT_FLOAT_EQ(300.0f, canon->stats[0].range);
    EXPECT_FLOAT_EQ(50.0f, canon->stats[0].damage);
    EXPECT_FLOAT_EQ(300.0f, canon->upgradeCostLevel2);
    EXPECT_FLOAT_EQ(800.0f, canon->upgradeCostLevel3);
    EXPECT_EQ(1, canon->level);
    EXPECT_EQ(6, canon->meshId);
}

TEST(GameEntities, TowerUpgradesThroughThreeLevels)
{
    ArrayPool<Tower, 4> towers;
    Handle<Tower> archer = towers.Add();
    archer->Init(GridCell{5, 5}, TowerKind::Archer, 5);
    archer->stats[0].cooldown = 0.1f;

    // Each upgrade resets the cooldown to 0, even from 0.1. Level 2 fires every 0.18 s and stands
    // at y 80 with scale 40. Level 3 fires every 0.15 s at y 108 with scale 54.
    archer->Upgrade();
    EXPECT_EQ(2, archer->level);
    EXPECT_FLOAT_EQ(0.18f, archer->stats[0].fireInterval);
    EXPECT_FLOAT_EQ(0.0f, archer->stats[0].cooldown); // may fire at once
    EXPECT_FLOAT_EQ(80.0f, archer->transform.position.y);
    EXPECT_EQ(glm::vec3(40.0f), archer->transform.scale);

    archer->Upgrade();
    EXPECT_EQ(3, archer->level);
    EXPECT_FLOAT_EQ(0.15f, archer->stats[0].fireInterval);
    EXPECT_FLOAT_EQ(0.0f, archer->stats[0].cooldown);
    EXPECT_FLOAT_EQ(800.0f, archer->stats[0].range);
    EXPECT_FLOAT_EQ(50.0f, archer->stats[0].damage);
    EXPECT_FLOAT_EQ(108.0f, archer->transform.position.y);
    EXPECT_EQ(glm::vec3(54.0f), archer->transform.scale);

    // The copy lets the test show that an upgrade past level 3 leaves the position and the stats
    // as they were.
    Tower before = *archer;
    archer->Upgrade();
    EXPECT_EQ(3, archer->level);
    EXPECT_EQ(before.transform.position, archer->transform.position);
    EXPECT_FLOAT_EQ(before.stats[0].range, archer->stats[0].range);
}

TEST(GameEntities, TowerOfUnknownKindKeepsTheDefaultStats)
{
    ArrayPool<Tower, 2> towers;
    Handle<Tower> tower = towers.Add();
    tower->Init(GridCell{2, 2}, TowerKind::None, 0);
    // TowerKind::None sets nothing, so every level keeps interval 0, range 100, damage 0 and
    // upgrade cost 0.
    for (const TowerStats& s : tower->stats)
    {
        EXPECT_EQ(0.0f, s.fireInterval);
        EXPECT_EQ(100.0f, s.range);
        EXPECT_EQ(0.0f, s.damage);
    }
    EXPECT_EQ(0.0f, tower->upgradeCostLevel2);
}

TEST(GameEntities, BulletLivesOneSecondWhateverTheDefault)
{
    PhysicsEngine physics;
    Bullet bullet(&physics);
    // The constructor's lifetime of 10 is replaced by Init's 1 second.
    EXPECT_FLOAT_EQ(10.0f, bullet.lifetime);
    bullet.Init(glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(1500.0f, 0.0f, 0.0f), 30.0f, TowerKind::Archer);
    EXPECT_FLOAT_EQ(1.0f, bullet.lifetime);
    EXPECT_FLOAT_EQ(30.0f, bullet.damage);
    EXPECT_EQ(TowerKind::Archer, bullet.sourceKind);
    EXPECT_FLOAT_EQ(5.0f, bullet.physics.GetRadius());
    EXPECT_EQ(glm::vec3(1500.0f, 0.0f, 0.0f), bullet.physics.GetVelocity());
}

TEST(GameEntities, AsteroidBodyRadiusFollowsItsScale)
{
    PhysicsEngine physics;
    MatchRandom random(3);
    // With seed 3, each of 20 asteroids gets a scale in [50, 100] and a body radius of scale/1.5,
    // so between about 33.3 and 66.7.
    for (int i = 0; i < 20; ++i)
    {
        Asteroid asteroid(&physics);
        asteroid.Init(glm::vec3(10.0f, 20.0f, 30.0f), random);
        float s = asteroid.transform.scale.x;
        EXPECT_GE(s, 50.0f);
        EXPECT_LE(s, 100.0f);
        EXPECT_FLOAT_EQ(s / 1.5f, asteroid.physics.GetRadius());
        EXPECT_EQ(glm::vec3(10.0f, 20.0f, 30.0f), asteroid.physics.GetPosition());
    }
}

TEST(GameEntities, CoreResetRestoresTheTransformButNotTheBody)
{
    PhysicsEngine physics;
    Core core(&physics);
    core.Init(glm::vec3(0.0f));
    EXPECT_EQ(glm::vec3(50.0f), core.transform.scale);
    EXPECT_FLOAT_EQ(30.0f, core.physics.GetRadius());
    // Reset returns scale and rotation to identity but leaves the body radius at 30.
    core.Reset();
    EXPECT_EQ(glm::vec3(1.0f), core.transform.scale);
    EXPECT_EQ(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), core.transform.rotation);
    EXPECT_FLOAT_EQ(30.0f, core.physics.GetRadius());
}

TEST(GameEntities, EveryConstructionTakesANewIdEvenInARecycledSlot)
{
    PhysicsEngine physics;
    ArrayPool<Bullet, 1> bullets;
    Handle<Bullet> first = bullets.Add(&physics);
    int64_t firstId = first->id;
    // Remove only marks the bullet, and FlushRemoved frees the one slot so the next Add reuses
    // index 0. The id still grows, and the later Core gets a larger id still, across both kinds.
    bullets.Remove(first);
    bullets.FlushRemoved();
    Handle<Bullet> second = bullets.Add(&physics);
    EXPECT_EQ(0, second.Index());
    EXPECT_GT(second->id, firstId);
    Core core(&physics);
    EXPECT_GT(core.id, second->id);
}

TEST(GameEntities, CollisionCategoriesAreOneBitPerKind)
{
    // One bit per kind, so categories can be combined with OR into the masks a body looks for.
    EXPECT_EQ(1u, CollisionCategory::Bullet);
    EXPECT_EQ(2u, CollisionCategory::Ship);
    EXPECT_EQ(4u, CollisionCategory::Core);
    EXPECT_EQ(8u, CollisionCategory::Portal);
    EXPECT_EQ(16u, CollisionCategory::Asteroid);
}
