#pragma once

#include "Engine/Core/System.h"
#include "Zorvigil/Game/Entities/Asteroid.h"

namespace Zorva
{
    class Application;
    class PhysicsEngine;
    struct GameWorld;
    struct Resources;

    // Scatters the asteroids when a match starts and keeps them tumbling in place.
    class AsteroidSystem : public System<Asteroid, 1000>
    {
    public:
        AsteroidSystem(Application* pApplication, GameWorld* pWorld, Resources* pResources);

        // Fills the map; the count grows with the match length (winCondition).
        void SpawnAsteroids(int winCondition);
        static int AsteroidCount(int winCondition);

        void UpdateItem(float dt, Handle<Asteroid>& handle) override;
        void RenderItem(float dt, Handle<Asteroid>& handle) override;

        static constexpr float FieldRadius = 2000.0f;
        static constexpr float MaxHeight = 300.0f;
        static constexpr float TumbleRate = 0.1f; // radians per second about each axis

    private:
        Application* m_pApplication;
        PhysicsEngine* m_pPhysics;
        GameWorld* m_pWorld;
        Resources* m_pResources;
    };
}
