// The world record of a match and the map grid rules.

#include "WorldDefaults.h"

#include "Engine/Physics/PhysicsEngine.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/MapGrid.h"

#include <gtest/gtest.h>

using namespace Zorva;

// ExpectMatchDefaults checks the starting figures; building the world registers exactly one body
// with the engine before anything is added.
TEST(GameWorld, StartsWithTheMatchDefaults)
{
    PhysicsEngine physics;
    GameWorld world(&physics);
    Zorva::Test::ExpectMatchDefaults(world);
    EXPECT_EQ(1, physics.GetObjectCount()); // the core
}

TEST(GameWorld, RewardsRaiseBothCoinCounters)
{
    PhysicsEngine physics;
    GameWorld world(&physics);
    // AddCoins raises both counters by the same amount: from the default of 50, a reward of 5
    // gives 55 in each.
    world.AddCoins(5.0f);
    EXPECT_EQ(55.0f, world.coins);
    EXPECT_EQ(55.0f, world.totalCoins);
}

TEST(GameWorld, FlushDestroysOnlyWhatWasRemoved)
{
    PhysicsEngine physics;
    GameWorld world(&physics);
    Handle<Ship> a = world.ships.Add(&physics);
    world.ships.Add(&physics);
    // A flush with nothing marked removes nothing, so both ships stay.
    world.FlushRemoved();
    EXPECT_EQ(2, world.ships.Count());
    // Remove only marks the ship; the count drops when the next FlushRemoved runs.
    world.ships.Remove(a);
    world.FlushRemoved();
    EXPECT_EQ(1, world.ships.Count());
    // Two bodies are left: the core and the surviving ship.
    EXPECT_EQ(2, physics.GetObjectCount());
}

TEST(GameWorld, DestroyingTheWorldUnregistersEveryBody)
{
    PhysicsEngine physics;
    {
        GameWorld world(&physics);
        world.ships.Add(&physics);
        world.bullets.Add(&physics);
        world.portals.Add(&physics);
        world.asteroids.Add(&physics);
        world.towers.Add();
        // There are five bodies: the core, the ship, the bullet, the portal and the asteroid; the
        // tower is added without the engine and brings no body.
        EXPECT_EQ(5, physics.GetObjectCount());
    }
    EXPECT_EQ(0, physics.GetObjectCount());
    physics.Update(0.1f, 0); // nothing left pointing into freed storage
}

namespace
{
    // A world coordinate and the cell it must fall in, with cells 100 units wide.
    struct RoundCase
    {
        float x;
        int cell;
    };
    class GridRounding : public ::testing::TestWithParam<RoundCase>
    {
    };
}

TEST_P(GridRounding, HalfwayGoesAwayFromZero)
{
    const RoundCase& c = GetParam();
    // World x gives cell x and world z gives cell y; the height is ignored, so 123 and -5 change
    // nothing.
    EXPECT_EQ(c.cell, WorldToCell(glm::vec3(c.x, 123.0f, 0.0f)).x);
    EXPECT_EQ(c.cell, WorldToCell(glm::vec3(0.0f, -5.0f, c.x)).y);
}

// Each coordinate is divided by 100 and rounded: 49.9 gives 0.499 and cell 0, 50 gives 0.5 and
// cell 1, -50 gives cell -1, -49.9 gives cell 0, and 1449 gives 14.49 and cell 14.
INSTANTIATE_TEST_SUITE_P(Table, GridRounding,
                         ::testing::Values(RoundCase{0.0f, 0}, RoundCase{49.9f, 0}, RoundCase{50.0f, 1},
                                           RoundCase{-50.0f, -1}, RoundCase{-49.9f, 0}, RoundCase{150.0f, 2},
                                           RoundCase{-150.0f, -2}, RoundCase{1449.0f, 14},
                                           RoundCase{-1100.0f, -11}));

TEST(MapGrid, CellCentresLieOnTheGround)
{
    // The centre of cell (3, -7) is 3 × 100 on x and -7 × 100 on z, at height 0.
    EXPECT_EQ(glm::vec3(300.0f, 0.0f, -700.0f), CellToWorld(GridCell{3, -7}));
}

TEST(MapGrid, PortalPlacesAreTheEightFixedCells)
{
    // Bits 0 to 7 index a ring of portal cells: 15 cells out along each axis and (11, 11) on the
    // diagonals.
    const GridCell expected[8] = {{-11, -11}, {0, -15}, {11, -11}, {-15, 0}, {15, 0}, {-11, 11}, {0, 15}, {11, 11}};
    for (int bit = 0; bit < 8; ++bit)
    {
        EXPECT_EQ(expected[bit], WorldToCell(PortalPlace(bit))) << "bit " << bit;
        EXPECT_EQ(0.0f, PortalPlace(bit).y);
    }
}

TEST(MapGrid, CoreAndPortalBlocksAndTowerCellsCannotBeBuiltOn)
{
    PhysicsEngine physics;
    GameWorld world(&physics);
    world.core.Init(glm::vec3(0.0f));
    Handle<Portal> portal = world.portals.Add(&physics);
    portal->Init(PortalPlace(4), 1); // cell (15, 0)
    Handle<Tower> tower = world.towers.Add();
    tower->Init(GridCell{5, 5}, TowerKind::Archer, 0);

    // The 3 × 3 block centred on the core at (0, 0) and on the portal at (15, 0) is refused in
    // every cell.
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
        {
            EXPECT_FALSE(IsCellBuildable(world, GridCell{x, y})) << x << "," << y;
            EXPECT_FALSE(IsCellBuildable(world, GridCell{15 + x, y})) << 15 + x << "," << y;
        }
    // A tower blocks only its own cell; (5, 6) beside it stays free.
    EXPECT_FALSE(IsCellBuildable(world, GridCell{5, 5}));

    // Next to a block, next to a tower, and far outside the portal ring.
    for (GridCell free : {GridCell{2, 0}, GridCell{0, -2}, GridCell{13, 1}, GridCell{15, 2}, GridCell{5, 6},
                          GridCell{-40, 60}})
        EXPECT_TRUE(IsCellBuildable(world, free)) << free.x << "," << free.y;
}

TEST(MapGrid, AsteroidsDoNotBlockBuilding)
{
    PhysicsEngine physics;
    GameWorld world(&physics);
    world.core.Init(glm::vec3(0.0f));
    Handle<Asteroid> asteroid = world.asteroids.Add(&physics);
    // The asteroid at (500, 0, 500) lies over cell (5, 5), yet that cell still counts as
    // buildable.
    asteroid->Init(glm::vec3(500.0f, 0.0f, 500.0f), world.random);
    EXPECT_TRUE(IsCellBuildable(world, GridCell{5, 5}));
}
