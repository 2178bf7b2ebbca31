#pragma once

#include "Entity.h"

#include "Engine/Physics/PhysicsEngine.h"

namespace Zorva
{
    // The core the ships attack. Not pooled: the world holds exactly one for the whole run.
    struct Core : Entity
    {
        explicit Core(PhysicsEngine* pPhysics) : physics(pPhysics) {}

        void Init(const glm::vec3& position);
        // Back to the default transform; the body is left as it is.
        void Reset();

        PhysicsObject physics;
    };
}
