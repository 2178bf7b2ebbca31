/*
 * Sets up the core as a still, zero-mass body masked to ships; Reset puts back only its transform
 * and leaves the body as Init set it.
 */
#include "Core.h"

#include "CollisionCategory.h"

namespace Zorva
{
    void Core::Init(const glm::vec3& position)
    {
        transform.position = position;
        transform.scale = glm::vec3(50.0f);

        physics.SetPosition(position);
        physics.SetVelocity(glm::vec3(0.0f));
        physics.SetRadius(30.0f);
        physics.SetMass(0.0f);
        physics.SetUserData(this);
        physics.SetCategory(CollisionCategory::Core);
        physics.SetMask(CollisionCategory::Ship);
    }

    void Core::Reset() { transform = Transform(); }
}
