#pragma once

// Short-lived visual effects of a match: a flash where a ship is hit, a burst of debris where a
// ship is destroyed, a double shock ring (red by default) and sparks when a ship reaches the core, a muzzle flash
// when a tower fires. They live in one fixed pool: a new effect takes a free slot, or replaces
// the oldest one when the pool is full. Nothing is allocated after construction.

#include "Zorvigil/Entities/MatchEvents.h"
#include "VisualRandom.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace Zorva
{
    struct SceneCanvas;

    struct Particle
    {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        glm::vec4 colour{1.0f};
        float size = 1.0f;     // half side at birth, world units
        float age = 0.0f;
        float lifetime = 0.0f; // 0: the slot is free
        bool ring = false;     // a ring on the ground growing to `size` instead of a box
        glm::vec3 axis{0.0f, 1.0f, 0.0f}; // debris tumbles about it
        float spin = 0.0f;                // radians per second
        unsigned serial = 0;   // birth order, for replacing the oldest
    };

    class EffectPool
    {
    public:
        static constexpr int Capacity = 768;

        EffectPool() : m_random(0xC0FFEEu) { Clear(); }

        // Turns a step's events into effects (they are not cleared here).
        void Spawn(const MatchEvents& events);
        void Spawn(const MatchEvent& event);
        // Ages and moves every effect by dt; expired ones free their slots.
        void Update(float dt);
        void Draw(const SceneCanvas& canvas) const;
        void Clear();
        // The core-hit shock's colour, from the player's palette.
        void SetCoreHitColour(const glm::vec4& colour) { m_coreHitColour = colour; }

        // One particle; takes the oldest slot when the pool is full.
        Particle& Emit(const glm::vec3& position, const glm::vec3& velocity, const glm::vec4& colour, float size,
                       float lifetime);

        int LiveCount() const;
        const Particle& At(int i) const { return m_particles[i]; }

    private:
        static constexpr int Words = (Capacity + 63) / 64;

        int FirstFreeFrom(int start) const;
        void Occupy(int slot);
        void Release(int slot);

        Particle m_particles[Capacity];
        VisualRandom m_random;
        glm::vec4 m_coreHitColour{1.6f, 0.15f, 0.1f, 1.0f};
        unsigned m_serial = 0;
        int m_cursor = 0; // where the search for a free slot starts
        // Emitting stays cheap with a full pool: a bit per free slot, and the live slots linked
        // in birth order, the oldest first.
        uint64_t m_free[Words] = {};
        int m_live = 0;
        int16_t m_older[Capacity] = {};
        int16_t m_newer[Capacity] = {};
        int m_oldest = -1;
        int m_newest = -1;
    };
}
