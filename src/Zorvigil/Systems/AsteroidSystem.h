#pragma once

#include "Engine/Core/System.h"
#include "MatchContext.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/Asteroid.h"

namespace Zorva
{
    // Scatters the asteroids when a match starts and keeps them tumbling in place.
    class AsteroidSystem : public System<Asteroid, GameWorld::AsteroidCapacity>
    {
    public:
        explicit AsteroidSystem(const MatchContext& context);

        // Fills the map; the count grows with the match length (winCondition).
        void SpawnAsteroids(int winCondition);
        static int AsteroidCount(int winCondition);

        void UpdateItem(float dt, Handle<Asteroid>& handle) override;
        void RenderItem(float dt, Handle<Asteroid>& handle) override;

        static constexpr float FieldRadius = 2000.0f;
        static constexpr float MaxHeight = 300.0f;
        static constexpr float TumbleRate = 0.1f; // radians per second about each axis

    private:
        MatchContext m_context;
    };
}
