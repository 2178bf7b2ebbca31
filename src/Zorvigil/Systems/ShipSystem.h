#pragma once

#include "MatchSystem.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/Ship.h"

#include <vector>

namespace Zorva
{
    // Steers the ships along their waypoints (seek, asteroid avoidance while cruising,
    // separation) and settles what the last physics step did to each: core reached, bullet
    // hits, asteroid brushed.
    class ShipSystem : public MatchSystem<Ship, GameWorld::ShipCapacity, &GameWorld::ships>
    {
    public:
        using MatchSystem::MatchSystem;

        // The update pass copies the asteroids out of their pool first, for the avoidance.
        void BeginUpdate() override;
        void EndUpdate() override;
        void UpdateItem(float dt, Handle<Ship>& handle) override;

        glm::vec3 Seek(Ship* ship);
        glm::vec3 AvoidAsteroids(Ship* ship);
        glm::vec3 Separate(Ship* ship);
        // v shortened to at most max; the zero vector stays zero.
        static glm::vec3 Truncate(const glm::vec3& v, float max);

        static constexpr float SeekWeight = 1.0f;
        static constexpr float AvoidanceWeight = 1000000.0f;
        static constexpr float SeparationWeight = 30.0f;
        static constexpr float WaypointReached = 100.0f;
        static constexpr float KillReward = 5.0f;

    private:

        // The asteroids in pool order during the update pass (nothing moves them then): the pool
        // is walked once a pass instead of once per ship, over every one of its slots.
        struct AsteroidMark
        {
            glm::vec3 position;
            float radius;
        };
        bool m_asteroidsValid = false;
        std::vector<AsteroidMark> m_asteroids;
    };
}
