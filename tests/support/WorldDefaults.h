#pragma once

// What a match starts from: a new world, and the world a game layer leaves after a match.

#include "Zorvigil/Entities/GameWorld.h"

#include <gtest/gtest.h>

#include <glm/vec3.hpp>

namespace Zorva::Test
{
    inline void ExpectMatchDefaults(GameWorld& world)
    {
        EXPECT_EQ(50.0f, world.coins);
        EXPECT_EQ(50.0f, world.totalCoins);
        EXPECT_EQ(100, world.lives);
        EXPECT_EQ(0, world.wave);
        EXPECT_EQ(0, world.towersPlaced);
        EXPECT_EQ(10.0f, world.archerPrice);
        EXPECT_EQ(10.0f, world.canonPrice);
        EXPECT_EQ(0, world.portals.Count() + world.ships.Count() + world.towers.Count() + world.bullets.Count() +
                         world.asteroids.Count());
        EXPECT_EQ(glm::vec3(1.0f), world.core.transform.scale);
    }
}
