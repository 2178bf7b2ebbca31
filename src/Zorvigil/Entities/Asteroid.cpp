/*
 * Sets up an asteroid's transform and physics body from one random size draw.
 */
#include "Asteroid.h"

#include "BodySetup.h"

#include "MatchRandom.h"

namespace Zorva
{
    void Asteroid::Init(const glm::vec3& position, MatchRandom& random)
    {
        transform.position = position;
        float s = random.Range(50.0f, 100.0f);
        transform.scale = glm::vec3(s);

        // Mass stays 0, so the body is immovable; a draw of s = 75 gives a radius of 50.
        SetUpBody(physics, this,
                  {.position = position,
                   .radius = s / 1.5f,
                   .category = CollisionCategory::Asteroid,
                   .mask = CollisionCategory::Ship});
    }
}
