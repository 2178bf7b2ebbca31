/*
 * Places the single core and gives it a fixed body that looks for ships; Reset restores only its
 * transform.
 */
#include "Core.h"

#include "BodySetup.h"

namespace Zorva
{
    void Core::Init(const glm::vec3& position)
    {
        transform.position = position;
        transform.scale = glm::vec3(50.0f);

        SetUpBody(physics, this,
                  {.position = position,
                   .radius = 30.0f,
                   .category = CollisionCategory::Core,
                   .mask = CollisionCategory::Ship});
    }

    // The body keeps its position and settings until the next Init.
    void Core::Reset() { transform = Transform(); }
}
