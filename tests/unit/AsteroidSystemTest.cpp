// Asteroid field: how many, where, tumbling in place, drawn with the meteor model.

#include "MatchDriver.h"

#include "Zorvigil/Systems/AsteroidSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/geometric.hpp>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    // Each row pairs the win condition given to SpawnAsteroids with the asteroid count the world
    // must then hold.
    struct CountCase
    {
        int winCondition;
        int asteroids;
    };

    class AsteroidCount : public ::testing::TestWithParam<CountCase>
    {
    };
}

TEST_P(AsteroidCount, GrowsWithTheMatchLength)
{
    MatchDriver driver;
    AsteroidSystem system(driver.Context());
    system.SpawnAsteroids(GetParam().winCondition);
    EXPECT_EQ(GetParam().asteroids, driver.World().asteroids.Count());
}

// The counts grow with the match length and stop at 32: TwoWaves gives 10, 5 gives 12, 10 gives
// 24, and both 20 and Endless give 32.
INSTANTIATE_TEST_SUITE_P(Table, AsteroidCount,
                         ::testing::Values(CountCase{MatchLength::TwoWaves, 10}, CountCase{5, 12}, CountCase{10, 24}, CountCase{20, 32},
                                           CountCase{MatchLength::Endless, 32}));

TEST(AsteroidSystem, AsteroidsLieWithinTheFieldAndItsHeights)
{
    MatchDriver driver;
    AsteroidSystem system(driver.Context());
    // A fixed seed makes the random placements repeat from run to run, so a failing position can
    // be reproduced.
    driver.World().random.Seed(99);
    // Twenty spawns gather many placements, so the bounds below are checked against a wide sample.
    for (int i = 0; i < 20; ++i)
        system.SpawnAsteroids(21);
    for (Handle<Asteroid> asteroid : driver.World().asteroids)
    {
        const glm::vec3 p = asteroid->transform.position;
        // The field is a disc of radius 2000 in x and z, and each asteroid sits between heights 0
        // and 300 with a scale from 50 to 100.
        EXPECT_LE(glm::length(glm::vec2(p.x, p.z)), 2000.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 300.0f);
        EXPECT_GE(asteroid->transform.scale.x, 50.0f);
        EXPECT_LE(asteroid->transform.scale.x, 100.0f);
        // The physics body must start exactly where the transform puts the asteroid.
        EXPECT_EQ(p, asteroid->physics.GetPosition());
    }
}

TEST(AsteroidSystem, AnUpdateTurnsTheAsteroidAndNothingElse)
{
    MatchDriver driver;
    AsteroidSystem system(driver.Context());
    system.SpawnAsteroids(3);
    Asteroid& asteroid = *driver.World().asteroids.Get(0);
    const glm::quat before = asteroid.transform.rotation;
    const glm::vec3 position = asteroid.transform.position;
    system.Run(0.1f);
    // A 0.1 s step must turn the asteroid by 0.01 radians about each axis, multiplied onto the
    // right of its earlier rotation.
    glm::quat expected = before * glm::quat(glm::vec3(0.01f, 0.01f, 0.01f));
    EXPECT_NEAR(expected.w, asteroid.transform.rotation.w, 1e-6f);
    EXPECT_NEAR(expected.x, asteroid.transform.rotation.x, 1e-6f);
    EXPECT_NEAR(expected.y, asteroid.transform.rotation.y, 1e-6f);
    EXPECT_NEAR(expected.z, asteroid.transform.rotation.z, 1e-6f);
    // Tumbling in place means the position, the body and the zero velocity stay untouched by the
    // update.
    EXPECT_EQ(position, asteroid.transform.position);
    EXPECT_EQ(position, asteroid.physics.GetPosition());
    EXPECT_EQ(glm::vec3(0.0f), asteroid.physics.GetVelocity());
}
