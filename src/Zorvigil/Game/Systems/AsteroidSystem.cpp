/*
 * Scatters a match's asteroids at random points in a disk of radius FieldRadius, at heights from 0
 * to MaxHeight, then turns each a little on every update. Each asteroid is drawn as one mesh
 * submission using the world camera. For each asteroid, its position and then its Init draw from
 * the world's random generator, in that order.
 */
#include "AsteroidSystem.h"

#include "Zorvigil/Game/GameWorld.h"
#include "Zorvigil/Resources.h"

#include "Engine/Application.h"
#include "Engine/Graphics/GraphicsEngine.h"


namespace Zorva
{
    AsteroidSystem::AsteroidSystem(Application* pApplication, GameWorld* pWorld, Resources* pResources)
        : System<Asteroid, 1000>(&pWorld->asteroids),
          m_pApplication(pApplication),
          m_pPhysics(pApplication->GetPhysicsEngine()),
          m_pWorld(pWorld),
          m_pResources(pResources)
    {
    }

    int AsteroidSystem::AsteroidCount(int winCondition)
    {
        // Only 3, 5 and 10 have their own counts; any other winCondition, including 0 or a
        // negative value, gets 32.
        switch (winCondition)
        {
        case 3:
            return 10;
        case 5:
            return 12;
        case 10:
            return 24;
        default:
            return 32;
        }
    }

    void AsteroidSystem::SpawnAsteroids(int winCondition)
    {
        int count = AsteroidCount(winCondition);
        for (int i = 0; i < count; ++i)
        {
            Handle<Asteroid> newAsteroid = m_pWorld->asteroids.Add(m_pPhysics);
            // A full pool ends spawning early, and the asteroids already added stay.
            if (!newAsteroid.IsValid())
                return;
            // Nothing keeps asteroids apart from each other, the core, the portals or the routes.
            glm::vec2 pos = m_pWorld->random.Disk(FieldRadius);
            float y = m_pWorld->random.Range(0.0f, MaxHeight);
            newAsteroid->Init(glm::vec3(pos.x, y, pos.y), m_pWorld->random);
        }
    }

    void AsteroidSystem::UpdateItem(float dt, Handle<Asteroid>& handle)
    {
        Transform& t = handle->transform;
        // The same angle, TumbleRate * dt, is applied about each axis and multiplied on the right,
        // so it turns about the asteroid's own axes: at dt 0.02 each angle is 0.002 radians.
        t.rotation = t.rotation * glm::quat(glm::vec3(TumbleRate * dt));
    }

    void AsteroidSystem::RenderItem(float, Handle<Asteroid>& handle)
    {
        RenderCommand command;
        command.meshId = m_pResources->meteorModel;
        command.model = ModelMatrix(handle->transform);
        command.view = m_pWorld->camera.view;
        command.projection = m_pWorld->camera.projection;
        m_pApplication->GetGraphicsEngine()->Submit(command);
    }
}
