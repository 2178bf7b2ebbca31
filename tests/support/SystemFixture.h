#pragma once

// A match's world and services with nothing started, for tests that run one system (or two)
// by themselves: each builds its systems from Context() and adds the entities it needs.

#include "MatchDriver.h"

#include "Zorvigil/Entities/GameWorld.h"

#include <gtest/gtest.h>

#include <glm/vec3.hpp>

namespace Zorva::Test
{
    class SystemFixture : public ::testing::Test
    {
    protected:
        GameWorld& World() { return m_driver.World(); }
        PhysicsEngine* Physics() { return m_driver.App().GetPhysicsEngine(); }
        MatchContext Context() { return m_driver.Context(); }

        // A wave-1 Normal ship (spawned at the first portal's place) standing at `position`.
        Ship& AddShip(const glm::vec3& position, const glm::vec3& velocity = glm::vec3(0.0f))
        {
            Handle<Ship> ship = World().ships.Add(Physics());
            ship->Init(glm::vec3(1500.0f, -15.0f, 0.0f), 1, ShipKind::Normal, 1, World().random);
            Place(*ship, position, velocity);
            return *ship;
        }

        static void Place(Ship& ship, const glm::vec3& position, const glm::vec3& velocity = glm::vec3(0.0f))
        {
            ship.transform.position = position;
            ship.physics.SetPosition(position);
            ship.physics.SetVelocity(velocity);
        }

        Bullet& AddBullet(const glm::vec3& position, const glm::vec3& velocity, float damage = 20.0f,
                          int kind = TowerKind::Archer)
        {
            Handle<Bullet> bullet = World().bullets.Add(Physics());
            bullet->Init(position, velocity, damage, kind);
            return *bullet;
        }

        // Entities still in play: removed ones count until the next flush, but are no longer valid.
        int ValidShips() { return CountValid(World().ships); }
        int ValidBullets() { return CountValid(World().bullets); }

        MatchDriver m_driver;

    private:
        template <typename TPool>
        static int CountValid(TPool& pool)
        {
            int n = 0;
            for (auto entity : pool)
                n += entity.IsValid() ? 1 : 0;
            return n;
        }
    };
}
