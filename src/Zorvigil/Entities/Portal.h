#pragma once

#include "Entity.h"

#include "Engine/Physics/PhysicsEngine.h"

namespace Zorva
{
    struct Portal : Entity
    {
        explicit Portal(PhysicsEngine* pPhysics) : physics(pPhysics) {}

        // ordinal: the number of portals in the pool after this one was added; the first
        // portal of a match times the waves.
        void Init(const glm::vec3& position, int ordinal);

        PhysicsObject physics;
        float waveInterval = 5.0f;
        float waveTimer = 0.0f;
        int shipsToSpawn = 0;
        float spawnInterval = 0.2f;
        float spawnTimer = 0.0f;
        bool controlsWaves = false;
        float chanceNormal = 50.0f; // percent; the three chances add up to 100
        float chanceTank = 20.0f;
        float chanceScout = 30.0f;
    };
}
