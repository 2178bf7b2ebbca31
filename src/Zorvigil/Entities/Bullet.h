#pragma once

#include "Entity.h"

#include "Engine/Physics/PhysicsEngine.h"

namespace Zorva
{
    struct Bullet : Entity
    {
        explicit Bullet(PhysicsEngine* pPhysics) : physics(pPhysics) {}

        // sourceKind: the kind of the tower that fired it (selects its look).
        void Init(const glm::vec3& position, const glm::vec3& velocity, float damage, int sourceKind);

        PhysicsObject physics;
        float damage = 20.0f;
        float lifetime = 10.0f; // seconds left
        int sourceKind = 0;
        int tower = -1; // the statistics line of the tower that fired it
    };
}
