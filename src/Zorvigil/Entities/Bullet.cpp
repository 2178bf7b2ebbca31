/*
 * Readies a pooled bullet slot for a new shot, overwriting its look, body, lifetime and damage.
 */
#include "Bullet.h"

#include "BodySetup.h"

namespace Zorva
{
    void Bullet::Init(const glm::vec3& position, const glm::vec3& velocity, float damage_, int sourceKind_)
    {
        sourceKind = sourceKind_;
        transform.position = position;
        transform.scale = glm::vec3(2.0f);
        transform.rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f); // drawn from its motion

        // Mass 1 lets the body move at the given velocity; it looks only for ships.
        SetUpBody(physics, this,
                  {.position = position,
                   .velocity = velocity,
                   .radius = 5.0f,
                   .mass = 1.0f,
                   .category = CollisionCategory::Bullet,
                   .mask = CollisionCategory::Ship});

        // One second to live, replacing whatever the slot held before.
        lifetime = 1.0f;
        damage = damage_;
    }
}
