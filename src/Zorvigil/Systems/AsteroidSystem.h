#pragma once

#include "MatchSystem.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/Asteroid.h"

namespace Zorva
{
    // Scatters the asteroids when a match starts and keeps them tumbling in place.
    class AsteroidSystem : public MatchSystem<Asteroid, GameWorld::AsteroidCapacity, &GameWorld::asteroids>
    {
    public:
        using MatchSystem::MatchSystem;

        // Fills the map; the count grows with the match length (winCondition).
        void SpawnAsteroids(int winCondition);
        static int AsteroidCount(int winCondition);

        void UpdateItem(float dt, Handle<Asteroid>& handle) override;

        static constexpr float FieldRadius = 2000.0f;
        static constexpr float MaxHeight = 300.0f;
        static constexpr float TumbleRate = 0.1f; // radians per second about each axis

    };
}
