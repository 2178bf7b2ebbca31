/*
 * Sets up a portal as a still body with an empty mask, marks only ordinal 1 as the portal that
 * controls waves, and asserts its spawn chances sum to 100.
 */
#include "Portal.h"

#include "CollisionCategory.h"

namespace Zorva
{
    void Portal::Init(const glm::vec3& position, int ordinal)
    {
        transform.position = position;
        transform.scale = glm::vec3(200.0f);

        physics.SetPosition(position);
        physics.SetVelocity(glm::vec3(0.0f));
        physics.SetRadius(50.0f);
        physics.SetMass(0.0f);
        physics.SetUserData(this);
        physics.SetCategory(CollisionCategory::Portal);
        physics.SetMask(0); // portals neither find neighbours nor collide

        controlsWaves = ordinal == 1;

        ZORVA_ASSERT((chanceNormal + chanceTank + chanceScout) == 100);
    }
}
