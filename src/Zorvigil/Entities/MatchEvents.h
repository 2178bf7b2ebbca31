#pragma once

#include <glm/vec3.hpp>

namespace Zorva
{
    // What happened in the last step that the picture shows: the systems record, the step
    // clears them first, and the scene drawer takes them after each step. A fixed ring: when more happen between
    // two reads than it holds, the oldest are overwritten (they only ever cost a spark).
    struct MatchEvent
    {
        enum Kind : int
        {
            ShipHit = 0,
            ShipDestroyed = 1,
            CoreHit = 2,
            TowerFired = 3,
        };

        int kind = ShipHit;
        glm::vec3 position{0.0f};
        glm::vec3 direction{0.0f}; // a shot's aim; zero for the others
        float size = 1.0f;         // the ship's scale, the boss's is twice a tank's
        int shake = 0;             // a core hit's camera shake: displacements to show
    };

    struct MatchEvents
    {
        static constexpr int Capacity = 512;

        void Record(int kind, const glm::vec3& position, const glm::vec3& direction = glm::vec3(0.0f),
                    float size = 1.0f)
        {
            MatchEvent& event = items[(first + count) % Capacity];
            event.kind = kind;
            event.position = position;
            event.direction = direction;
            event.size = size;
            event.shake = 0;
            if (count < Capacity)
                ++count;
            else
                first = (first + 1) % Capacity;
        }

        MatchEvent& Last() { return items[(first + count - 1) % Capacity]; }
        // Oldest first.
        const MatchEvent& operator[](int i) const { return items[(first + i) % Capacity]; }
        void Clear()
        {
            first = 0;
            count = 0;
        }

        MatchEvent items[Capacity];
        int first = 0;
        int count = 0;
    };
}
