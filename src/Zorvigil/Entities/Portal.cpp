/*
 * Places a portal with a collision body that has no mask; only the first portal added to a match
 * times the waves.
 */
#include "Portal.h"

#include "BodySetup.h"

namespace Zorva
{
    void Portal::Init(const glm::vec3& position, int ordinal)
    {
        transform.position = position;
        transform.scale = glm::vec3(200.0f);

        // No mask: portals neither find neighbours nor collide.
        SetUpBody(physics, this, {.position = position, .radius = 50.0f, .category = CollisionCategory::Portal});

        // Ordinal 1 means the pool was empty before this portal.
        controlsWaves = ordinal == 1;

        ZORVA_ASSERT((chanceNormal + chanceTank + chanceScout) == 100);
    }
}
