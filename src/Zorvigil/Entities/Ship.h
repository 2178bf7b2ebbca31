#pragma once

#include "Entity.h"

#include "Engine/Physics/PhysicsEngine.h"

namespace Zorva
{
    class MatchRandom;

    struct ShipKind
    {
        enum : int
        {
            Normal = 0,
            Tank = 1,
            Scout = 2,
        };
    };

    struct Steering
    {
        glm::vec3 force{0.0f};
        glm::vec3 target{0.0f};
        float maxSpeed = 0.0f;
        float maxForce = 0.0f;
        // Climb point above the portal, cruise point above the core, the core itself.
        glm::vec3 waypoints[3] = {glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)};
        int waypointIndex = 0;
    };

    struct Ship : Entity
    {
        explicit Ship(PhysicsEngine* pPhysics) : physics(pPhysics) {}

        // Places and arms a ship released at spawnPoint for the given wave.
        void Init(const glm::vec3& spawnPoint, int meshId, int kind, int wave, MatchRandom& random);

        PhysicsObject physics;
        int meshId = 0;
        float maxHealth = 0.0f;
        float health = 0.0f;
        Steering steering;
        bool isBoss = false;
    };
}
