#pragma once

#include "Entity.h"

#include "Engine/Physics/PhysicsEngine.h"

namespace Zorva
{
    class MatchRandom;

    // A static obstacle: ships steer around it, bullets pass through it.
    struct Asteroid : Entity
    {
        explicit Asteroid(PhysicsEngine* pPhysics) : physics(pPhysics) {}

        // Draws the asteroid's size: scale 50 ... 100, body radius scale / 1.5.
        void Init(const glm::vec3& position, MatchRandom& random);

        PhysicsObject physics;
    };
}
