// Tower targeting, cooldown, lead aim and firing; the turning gun, the pulse and the tint.

#include "SystemFixture.h"

#include "Zorvigil/Systems/TargetChoice.h"
#include "Zorvigil/Systems/TowerSystem.h"

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace Zorva;

namespace
{
    class TowerSystemTest : public Test::SystemFixture
    {
    protected:
        TowerSystemTest() : m_towers(Context()) {}

        // An Archer at cell (0, 0): the gun at (0, 60, 0).
        Tower& AddTower(int kind = TowerKind::Archer)
        {
            Handle<Tower> tower = World().towers.Add();
            tower->Init(GridCell{0, 0}, kind, 5);
            return *tower;
        }

        TowerSystem m_towers;
    };

    const glm::vec3 Gun(0.0f, 60.0f, 0.0f);
}

TEST_F(TowerSystemTest, AShipExactlyAtRangeIsNotTargetedOneJustInsideIs)
{
    Tower& tower = AddTower();
    Ship& ship = AddShip(Gun + glm::vec3(500.0f, 0.0f, 0.0f));
    m_towers.Run(0.05f);
    EXPECT_FLOAT_EQ(0.2f, tower.stats[0].cooldown); // no target: the cooldown stands still

    ship.transform.position = Gun + glm::vec3(499.0f, 0.0f, 0.0f);
    m_towers.Run(0.05f);
    EXPECT_FLOAT_EQ(0.15f, tower.stats[0].cooldown);
}

TEST_F(TowerSystemTest, OfTwoShipsAtTheSameDistanceTheLowerSlotIsTargeted)
{
    Tower& tower = AddTower();
    AddShip(Gun + glm::vec3(0.0f, 0.0f, 300.0f));
    AddShip(Gun + glm::vec3(300.0f, 0.0f, 0.0f));
    AddShip(Gun + glm::vec3(0.0f, 0.0f, 350.0f));
    m_towers.Run(0.25f);
    ASSERT_EQ(1, ValidBullets());
    EXPECT_EQ(glm::vec3(0.0f, 0.0f, 1.0f), tower.aim);
}

TEST_F(TowerSystemTest, TheNearestShipInRangeIsTargeted)
{
    Tower& tower = AddTower();
    AddShip(Gun + glm::vec3(0.0f, 0.0f, 300.0f));
    AddShip(Gun + glm::vec3(-200.0f, 0.0f, 0.0f));
    m_towers.Run(0.25f);
    EXPECT_EQ(glm::vec3(-1.0f, 0.0f, 0.0f), tower.aim);
}

TEST_F(TowerSystemTest, TheCooldownCarriesItsOvershootSoTheRateHolds)
{
    // 10 s of 60 frames per second: 50 shots. A cooldown reset to the full interval on
    // every shot would wait 13 frames each time and fire only 46.
    Tower& tower = AddTower();
    AddShip(Gun + glm::vec3(100.0f, 0.0f, 0.0f));
    int shots = 0;
    for (int frame = 0; frame < 600; ++frame)
    {
        m_towers.Run(1.0f / 60.0f);
        shots = ValidBullets();
    }
    EXPECT_GE(shots, 49);
    EXPECT_LE(shots, 51);
    (void)tower;
}

TEST_F(TowerSystemTest, LongFramesFireOneShotEachAndTheCooldownFallsBehind)
{
    Tower& tower = AddTower();
    AddShip(Gun + glm::vec3(100.0f, 0.0f, 0.0f));
    float previous = tower.stats[0].cooldown;
    for (int frame = 1; frame <= 4; ++frame)
    {
        m_towers.Run(0.5f);
        EXPECT_EQ(frame, ValidBullets());
        EXPECT_LT(tower.stats[0].cooldown, previous);
        previous = tower.stats[0].cooldown;
    }
    EXPECT_NEAR(-1.0f, tower.stats[0].cooldown, 1e-5f); // 0.2 - 4 x 0.5 + 4 x 0.2
}

TEST_F(TowerSystemTest, ATargetLeavingRangeFreezesTheCooldownUntilTheNextOne)
{
    Tower& tower = AddTower();
    Ship& ship = AddShip(Gun + glm::vec3(100.0f, 0.0f, 0.0f));
    m_towers.Run(0.125f);
    EXPECT_NEAR(0.075f, tower.stats[0].cooldown, 1e-6f);

    ship.transform.position = Gun + glm::vec3(900.0f, 0.0f, 0.0f);
    m_towers.Run(1.0f);
    EXPECT_NEAR(0.075f, tower.stats[0].cooldown, 1e-6f);
    EXPECT_EQ(0, ValidBullets());

    AddShip(Gun + glm::vec3(0.0f, 0.0f, -100.0f));
    m_towers.Run(0.1f);
    EXPECT_EQ(1, ValidBullets());
    EXPECT_NEAR(0.175f, tower.stats[0].cooldown, 1e-6f);
}

TEST_F(TowerSystemTest, TheShotLeadsAMovingTarget)
{
    Tower& tower = AddTower();
    tower.stats[0].range = 2000.0f;
    tower.stats[0].cooldown = 0.0f;
    AddShip(Gun + glm::vec3(0.0f, 0.0f, -1500.0f), glm::vec3(100.0f, 0.0f, 0.0f));
    m_towers.Run(0.01f);
    ASSERT_EQ(1, ValidBullets());
    // Lead time 1500 / 1500 = 1 s: aimed 100 units further along the ship's motion.
    glm::vec3 expected = glm::normalize(glm::vec3(100.0f, 0.0f, -1500.0f));
    EXPECT_NEAR(0.0f, glm::length(expected - tower.aim), 1e-6f);

    const Bullet& bullet = *World().bullets.Get(0);
    EXPECT_EQ(Gun, bullet.transform.position);
    EXPECT_NEAR(1500.0f, glm::length(bullet.physics.GetVelocity()), 1e-2f);
    EXPECT_FLOAT_EQ(20.0f, bullet.damage);
    EXPECT_EQ(TowerKind::Archer, bullet.sourceKind);
    EXPECT_FLOAT_EQ(1.0f, bullet.lifetime);
}

TEST_F(TowerSystemTest, AShipOnTheGunGetsAStillBulletInsteadOfANaNOne)
{
    Tower& tower = AddTower();
    tower.stats[0].cooldown = 0.0f;
    AddShip(Gun);
    m_towers.Run(0.01f);
    ASSERT_EQ(1, ValidBullets());
    EXPECT_EQ(glm::vec3(0.0f), World().bullets.Get(0)->physics.GetVelocity());
    EXPECT_EQ(glm::vec3(0.0f), tower.aim);
}

TEST_F(TowerSystemTest, AFullBulletPoolHoldsTheShot)
{
    Tower& tower = AddTower();
    tower.stats[0].cooldown = 0.0f;
    AddShip(Gun + glm::vec3(100.0f, 0.0f, 0.0f));
    while (World().bullets.Count() < World().bullets.Capacity())
        World().bullets.Add(Physics());
    m_towers.Run(0.01f);
    EXPECT_EQ(World().bullets.Capacity(), World().bullets.Count());
    EXPECT_LE(tower.stats[0].cooldown, 0.0f); // still due: it fires once a slot frees

    Handle<Bullet> first = World().bullets.Get(0);
    World().bullets.Remove(first);
    World().FlushRemoved();
    m_towers.Run(0.01f);
    EXPECT_EQ(World().bullets.Capacity(), World().bullets.Count());
    EXPECT_GT(tower.stats[0].cooldown, 0.0f);
}

// Each target priority in small scenes: the ship it picks, ties falling to the nearest rule (the
// nearer ship, then the lower slot), and ships outside the range never picked, however strong,
// weak or far along they are.
namespace
{
    struct PlacedShip
    {
        glm::vec3 offset; // from the gun
        float health;
        int waypoint;
        float left; // distance to its current waypoint
    };

    struct PriorityScene
    {
        const char* name;
        std::vector<PlacedShip> ships;
        int expected[TargetPriorityCount]; // index of the ship each priority picks, -1: none
    };

    void PrintTo(const PriorityScene& scene, std::ostream* os) { *os << scene.name; }

    const glm::vec3 X(1.0f, 0.0f, 0.0f), Y(0.0f, 1.0f, 0.0f), Z(0.0f, 0.0f, 1.0f);

    std::vector<PriorityScene> PriorityScenes()
    {
        //                      nearest first strongest weakest
        return {
            {"each_priority_its_own_ship",
             {{100.0f * X, 60.0f, 0, 50.0f},
              {200.0f * -X, 90.0f, 1, 800.0f},
              {300.0f * Z, 30.0f, 0, 10.0f},
              {400.0f * -Z, 70.0f, 1, 300.0f},
              // Out of range (500): the strongest and furthest along, the weakest.
              {600.0f * Y, 500.0f, 2, 5.0f},
              {500.0f * -Y, 1.0f, 2, 1.0f}},
             {0, 3, 1, 2}},
            {"equal_figures_fall_to_the_nearest",
             {{300.0f * X, 50.0f, 1, 100.0f}, {200.0f * Z, 50.0f, 1, 100.0f}, {250.0f * -X, 50.0f, 1, 100.0f}},
             {1, 1, 1, 1}},
            {"equal_figures_and_distances_fall_to_the_lower_slot",
             {{300.0f * Z, 50.0f, 1, 100.0f}, {300.0f * X, 50.0f, 1, 100.0f}, {300.0f * -X, 50.0f, 1, 100.0f}},
             {0, 0, 0, 0}},
            {"first_ranks_the_waypoint_before_the_distance_left",
             {{100.0f * X, 50.0f, 1, 1.0f}, {450.0f * Z, 50.0f, 2, 700.0f}, {200.0f * -Z, 50.0f, 0, 0.5f}},
             {0, 1, 0, 0}},
            {"strongest_and_weakest_tie_on_health_then_nearest",
             {{400.0f * X, 80.0f, 0, 10.0f}, {350.0f * Z, 80.0f, 0, 10.0f}, {100.0f * -X, 20.0f, 0, 10.0f},
              {300.0f * -Z, 20.0f, 0, 10.0f}},
             {2, 2, 1, 2}},
            {"nothing_in_range", {{500.0f * X, 50.0f, 0, 10.0f}, {700.0f * Z, 10.0f, 2, 1.0f}}, {-1, -1, -1, -1}},
        };
    }

    class TargetPriorityTest : public TowerSystemTest, public ::testing::WithParamInterface<PriorityScene>
    {
    };
}

TEST_P(TargetPriorityTest, EachPriorityShootsItsShip)
{
    const PriorityScene& scene = GetParam();
    std::vector<Ship*> ships;
    for (const PlacedShip& placed : scene.ships)
    {
        Ship& ship = AddShip(Gun + placed.offset);
        ship.health = placed.health;
        ship.steering.waypointIndex = placed.waypoint;
        ship.steering.target = ship.transform.position + glm::vec3(0.0f, placed.left, 0.0f);
        ships.push_back(&ship);
    }
    // One tower per priority, all on the gun's place: each fires its first shot at its pick.
    std::vector<Tower*> towers;
    for (int priority = 0; priority < TargetPriorityCount; ++priority)
    {
        Tower& tower = AddTower();
        tower.targetPriority = priority;
        tower.stats[0].cooldown = 0.0f;
        towers.push_back(&tower);
    }
    m_towers.Run(0.01f);
    for (int priority = 0; priority < TargetPriorityCount; ++priority)
    {
        const int expected = scene.expected[priority];
        const Tower& tower = *towers[size_t(priority)];
        const Ship* pChosen = ChooseTarget(World(), tower, tower.stats[0].range);
        EXPECT_EQ(pChosen, expected < 0 ? nullptr : ships[size_t(expected)]) << TargetPriorities[priority].label;
        // The update pass's grid search shot the same ship: the gun aims straight at it.
        const glm::vec3 aim = expected < 0 ? glm::vec3(0.0f) : glm::normalize(scene.ships[size_t(expected)].offset);
        EXPECT_LT(glm::length(tower.aim - aim), 1e-6f) << TargetPriorities[priority].label;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, TargetPriorityTest, ::testing::ValuesIn(PriorityScenes()),
                         [](const ::testing::TestParamInfo<PriorityScene>& info) { return std::string(info.param.name); });

// The update pass finds targets through a grid of ships; every tower must still get the ship
// the plain rule gives: the nearest strictly inside its range, the first in pool order on equal
// distances, or for another priority the ship a scan of every ship picks. Random fields with lattice ties, coincident ships, far and non-finite positions,
// removed ships and ranges from zero to the whole field.
namespace
{
    struct TargetScene
    {
        const char* name;
        unsigned seed;
        int ships;
        int towers;
        float spread;
        float lattice; // > 0: positions snapped to this step, so distances tie
        float oddShare;
    };

    class TowerGridTargets : public TowerSystemTest, public ::testing::WithParamInterface<TargetScene>
    {
    };

    bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}

TEST_P(TowerGridTargets, SameAsScanningEveryShip)
{
    const TargetScene& scene = GetParam();
    std::mt19937 random(scene.seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto point = [&] {
        glm::vec3 p((unit(random) - 0.5f) * scene.spread, unit(random) * scene.spread * 0.2f,
                    (unit(random) - 0.5f) * scene.spread);
        if (scene.lattice > 0.0f)
            p = glm::floor(p / scene.lattice) * scene.lattice;
        return p;
    };

    std::vector<Handle<Ship>> ships;
    for (int i = 0; i < scene.ships; ++i)
    {
        glm::vec3 p = point();
        if (unit(random) < scene.oddShare)
        {
            const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.0f};
            p[int(random() % 3)] = odd[random() % 6];
        }
        if (!ships.empty() && unit(random) < 0.05f)
            p = ships[random() % ships.size()]->transform.position; // coincident
        Handle<Ship> ship = World().ships.Add(Physics());
        ship->Init(glm::vec3(1500.0f, -15.0f, 0.0f), 1, ShipKind::Normal, 1, World().random);
        ship->transform.position = p;
        ship->physics.SetVelocity(glm::vec3(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f) * 200.0f);
        // Few values, so the priorities tie often and fall back to the nearest rule.
        ship->health = float(1 + random() % 4) * 20.0f;
        ship->steering.waypointIndex = int(random() % 3);
        ship->steering.target = point();
        ships.push_back(ship);
    }
    for (Handle<Ship>& ship : ships)
        if (unit(random) < 0.05f)
            World().ships.Remove(ship); // marked, not yet flushed: skipped by both

    const float ranges[] = {0.0f, 50.0f, 300.0f, 500.0f, 1200.0f, scene.spread * 4.0f};
    for (int i = 0; i < scene.towers; ++i)
    {
        Tower& tower = AddTower(i % 2 == 0 ? TowerKind::Archer : TowerKind::Canon);
        // Some towers sit exactly on a ship.
        const Handle<Ship>& onShip = ships[random() % ships.size()];
        tower.transform.position = unit(random) < 0.2f && onShip.IsValid() ? onShip->transform.position : point();
        tower.stats[0].range = ranges[random() % 6];
        tower.stats[0].cooldown = 0.0f;
        tower.aim = glm::vec3(7.0f);
        tower.targetPriority = int(random() % TargetPriorityCount);
    }

    // The rule, scanning every ship in pool order.
    struct Expected
    {
        glm::vec3 aim;
        float cooldown;
    };
    std::vector<Expected> expected;
    int withTarget = 0;
    for (Handle<Tower> tower : World().towers)
    {
        const TowerStats& s = tower->stats[0];
        float best = s.range * s.range;
        bool found = false;
        glm::vec3 targetPos(0.0f), targetVel(0.0f);
        if (tower->targetPriority == TargetPriority::Nearest)
        {
            for (Handle<Ship> ship : World().ships)
            {
                glm::vec3 d = ship->transform.position - tower->transform.position;
                float distance2 = glm::dot(d, d);
                if (best > distance2)
                {
                    best = distance2;
                    targetPos = d;
                    targetVel = ship->physics.GetVelocity();
                    found = true;
                }
            }
        }
        else if (const Ship* pShip = ChooseTarget(World(), *tower, s.range))
        {
            targetPos = pShip->transform.position - tower->transform.position;
            targetVel = pShip->physics.GetVelocity();
            found = true;
        }
        Expected e{tower->aim, s.cooldown};
        if (found)
        {
            ++withTarget;
            e.cooldown = s.cooldown - 0.01f + s.fireInterval;
            glm::vec3 lead = targetPos + targetVel * (glm::length(targetPos) / TowerSystem::BulletSpeed);
            if (glm::dot(lead, lead) > 0.0f)
                e.aim = glm::normalize(lead);
        }
        expected.push_back(e);
    }
    EXPECT_GT(withTarget, 0);

    m_towers.Run(0.01f);

    size_t i = 0;
    for (Handle<Tower> tower : World().towers)
    {
        const Expected& e = expected[i];
        EXPECT_TRUE(SameBits(tower->aim.x, e.aim.x) && SameBits(tower->aim.y, e.aim.y) &&
                    SameBits(tower->aim.z, e.aim.z) && SameBits(tower->stats[0].cooldown, e.cooldown))
            << "tower " << i;
        ++i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TowerGridTargets,
    ::testing::Values(TargetScene{"battle", 1u, 3000, 300, 3000.0f, 0.0f, 0.0f},
                      TargetScene{"lattice_ties", 2u, 2000, 200, 1200.0f, 50.0f, 0.0f},
                      TargetScene{"odd_positions", 3u, 1500, 150, 2000.0f, 100.0f, 0.1f},
                      TargetScene{"few_ships", 4u, 3, 60, 800.0f, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<TargetScene>& info) { return std::string(info.param.name); });
