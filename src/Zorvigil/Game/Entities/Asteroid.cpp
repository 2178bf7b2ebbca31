/*
 * Sets up an asteroid at the given place with a random size, its body still, of zero mass, and
 * masked to ships.
 */
#include "Asteroid.h"

#include "CollisionCategory.h"

#include "Zorvigil/Game/MatchRandom.h"

namespace Zorva
{
    void Asteroid::Init(const glm::vec3& position, MatchRandom& random)
    {
        transform.position = position;
        float s = random.Range(50.0f, 100.0f);
        transform.scale = glm::vec3(s);

        physics.SetPosition(position);
        physics.SetVelocity(glm::vec3(0.0f));
        // A drawn scale of 60 gives a radius of 40.
        physics.SetRadius(s / 1.5f);
        physics.SetMass(0.0f);
        physics.SetUserData(this);
        physics.SetCategory(CollisionCategory::Asteroid);
        physics.SetMask(CollisionCategory::Ship);
    }
}
