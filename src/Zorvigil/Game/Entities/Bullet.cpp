/*
 * Sets up a bullet whose transform and body start at the same place, whose body meets ships only,
 * and which carries its damage, source kind and a lifetime of 1.
 */
#include "Bullet.h"

#include "CollisionCategory.h"

namespace Zorva
{
    void Bullet::Init(const glm::vec3& position, const glm::vec3& velocity, float damage_, int sourceKind_)
    {
        sourceKind = sourceKind_;
        transform.position = position;
        transform.scale = glm::vec3(2.0f);
        transform.rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f); // drawn from its motion

        physics.SetPosition(position);
        physics.SetVelocity(velocity);
        physics.SetRadius(5.0f);
        physics.SetMass(1.0f);
        physics.SetUserData(this);
        physics.SetCategory(CollisionCategory::Bullet);
        physics.SetMask(CollisionCategory::Ship);

        lifetime = 1.0f;
        damage = damage_;
    }
}
