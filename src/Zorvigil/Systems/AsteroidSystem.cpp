/*
 * Scatters a match's asteroids at random points of a disk of FieldRadius, each at a random height
 * up to MaxHeight, and turns every one a little each step. Their number comes from the
 * match-length table.
 */
#include "AsteroidSystem.h"

#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/MatchLengths.h"
#include "Zorvigil/Entities/Resources.h"



namespace Zorva
{
    int AsteroidSystem::AsteroidCount(int winCondition)
    {
        const MatchLength* pLength = FindMatchLength(winCondition);
        // An unknown winCondition falls back to MatchLength::MostAsteroids.
        return pLength ? pLength->asteroids : MatchLength::MostAsteroids;
    }

    void AsteroidSystem::SpawnAsteroids(int winCondition)
    {
        int count = AsteroidCount(winCondition);
        for (int i = 0; i < count; ++i)
        {
            Handle<Asteroid> newAsteroid = m_context.pWorld->asteroids.Add(m_context.pPhysics);
            // A full pool ends spawning early, so fewer than count may appear.
            if (!newAsteroid.IsValid())
                return;
            // Nothing keeps asteroids apart from each other, the core, the portals or the routes.
            glm::vec2 pos = m_context.pWorld->random.Disk(FieldRadius);
            float y = m_context.pWorld->random.Range(0.0f, MaxHeight);
            newAsteroid->Init(glm::vec3(pos.x, y, pos.y), m_context.pWorld->random);
        }
    }

    void AsteroidSystem::UpdateItem(float dt, Handle<Asteroid>& handle)
    {
        Transform& t = handle->transform;
        // Multiplying on the right turns each asteroid in its own frame: TumbleRate times dt, e.g.
        // 0.05 rad about each axis for a 0.5 s step.
        t.rotation = t.rotation * glm::quat(glm::vec3(TumbleRate * dt));
    }
}
