#pragma once

#include "CollisionCategory.h"

#include "Engine/Physics/PhysicsEngine.h"

#include <cstdint>

#include <glm/vec3.hpp>

namespace Zorva
{
    // Every setting of a record's body as its Init gives it; all of them, so nothing of the
    // slot's previous record stays behind.
    struct BodySetup
    {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float radius = 0.0f;
        float mass = 0.0f; // 0: immovable
        uint32_t category = 0;
        uint32_t mask = 0; // the categories the body looks for; 0: none
    };

    template <typename TRecord>
    void SetUpBody(PhysicsObject& body, TRecord* pRecord, const BodySetup& setup)
    {
        body.SetPosition(setup.position);
        body.SetVelocity(setup.velocity);
        body.SetRadius(setup.radius);
        body.SetMass(setup.mass);
        body.SetUserData(pRecord);
        body.SetCategory(setup.category);
        body.SetMask(setup.mask);
    }
}
