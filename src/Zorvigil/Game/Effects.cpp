/*
 * Keeps a fixed ring of short-lived particles for hit, kill, core-hit and muzzle effects. Spawn
 * turns each match event into particles through Emit, Update ages and moves them, and Draw renders
 * them as fading, shrinking, spinning boxes or widening ground rings. A particle is live while its
 * lifetime is above zero. Emit takes the first dead slot after the cursor, or else the oldest
 * particle by serial.
 */
#include "Effects.h"

#include "SceneShapes.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace Zorva
{
    namespace
    {
        const glm::vec4 HitColour(1.6f, 1.5f, 1.1f, 1.0f);
        const glm::vec4 FireColour(1.6f, 0.8f, 0.25f, 1.0f);
        const glm::vec4 EmberColour(1.3f, 0.35f, 0.1f, 1.0f);
        const glm::vec4 CoreHitColour(1.6f, 0.15f, 0.1f, 1.0f);
        const glm::vec4 MuzzleColour(1.7f, 1.6f, 0.9f, 1.0f);
        constexpr float ShipScale = 10.0f; // a normal ship's scale: sizes below are for it
        constexpr int RingSegments = 32;
    }

    Particle& EffectPool::Emit(const glm::vec3& position, const glm::vec3& velocity, const glm::vec4& colour,
                               float size, float lifetime)
    {
        int slot = -1;
        // Scanning from the cursor tries the slots in turn around the ring instead of always
        // refilling the lowest ones first.
        for (int n = 0; n < Capacity; ++n)
        {
            const int i = (m_cursor + n) % Capacity;
            if (m_particles[i].lifetime <= 0.0f)
            {
                slot = i;
                break;
            }
        }
        if (slot < 0)
        {
            // Full: the oldest effect makes way.
            slot = 0;
            for (int i = 1; i < Capacity; ++i)
            {
                // The difference modulo 2^32 is above 2^31 when i's serial is the older one, even
                // after the counter wraps: serials 3 and 5 give 3 - 5 = 0xFFFFFFFE, so the
                // particle with serial 3 is chosen.
                if (m_particles[i].serial - m_particles[slot].serial > 0x80000000u)
                    slot = i;
            }
        }
        m_cursor = (slot + 1) % Capacity;

        Particle& p = m_particles[slot];
        p.position = position;
        p.velocity = velocity;
        p.colour = colour;
        p.size = size;
        p.age = 0.0f;
        p.lifetime = lifetime;
        p.ring = false;
        // Fixing y at 1 keeps the vector from being zero before it is normalized.
        p.axis = glm::normalize(glm::vec3(m_random.Range(-1.0f, 1.0f), 1.0f, m_random.Range(-1.0f, 1.0f)));
        p.spin = m_random.Range(-9.0f, 9.0f);
        p.serial = m_serial++;
        return p;
    }

    void EffectPool::Spawn(const MatchEvents& events)
    {
        for (int i = 0; i < events.count; ++i)
            Spawn(events[i]);
    }

    void EffectPool::Spawn(const MatchEvent& event)
    {
        // An event of size 15 gives k = 1.5, making every size below 1.5 times larger.
        const float k = event.size / ShipScale;
        auto scatter = [this](float speed) {
            // A y range of -0.4 to 1 sends most debris upwards; a near-zero direction falls back
            // to straight up at full speed.
            glm::vec3 d(m_random.Range(-1.0f, 1.0f), m_random.Range(-0.4f, 1.0f), m_random.Range(-1.0f, 1.0f));
            const float length = glm::length(d);
            return length > 1e-3f ? d / length * speed * m_random.Range(0.5f, 1.0f) : glm::vec3(0.0f, speed, 0.0f);
        };

        switch (event.kind)
        {
        case MatchEvent::ShipHit:
            Emit(event.position, glm::vec3(0.0f), HitColour, 4.5f * k, 0.09f);
            for (int i = 0; i < 3; ++i)
                Emit(event.position, scatter(160.0f), HitColour, 1.6f * k, 0.22f);
            break;
        case MatchEvent::ShipDestroyed:
            Emit(event.position, glm::vec3(0.0f), FireColour, 8.0f * k, 0.14f);
            // Every third piece (4 of 10) is an ember; speed grows with the square root of k, so k
            // = 4 doubles it.
            for (int i = 0; i < 10; ++i)
                Emit(event.position, scatter(190.0f * std::sqrt(k)), i % 3 == 0 ? EmberColour : FireColour,
                     m_random.Range(2.0f, 4.0f) * k, m_random.Range(0.45f, 0.9f));
            break;
        case MatchEvent::CoreHit:
        {
            // The ring lies on the ground under the hit, at a fixed size of 170 that ignores k.
            Particle& ring = Emit(glm::vec3(event.position.x, 0.0f, event.position.z), glm::vec3(0.0f), CoreHitColour,
                                  170.0f, 0.6f);
            ring.ring = true;
            for (int i = 0; i < 8; ++i)
                Emit(event.position, scatter(220.0f), CoreHitColour, 5.0f, 0.5f);
            break;
        }
        case MatchEvent::TowerFired:
            Emit(event.position + event.direction * 45.0f * k, event.direction * 30.0f, MuzzleColour, 7.0f * k, 0.07f);
            break;
        default:
            break;
        }
    }

    void EffectPool::Update(float dt)
    {
        for (Particle& p : m_particles)
        {
            if (p.lifetime <= 0.0f)
                continue;
            p.age += dt;
            if (p.age >= p.lifetime)
            {
                p.lifetime = 0.0f;
                continue;
            }
            p.position += p.velocity * dt;
            // At dt 0.1 a particle keeps 85% of its speed; a dt of 2/3 s or more stops it.
            p.velocity *= std::max(0.0f, 1.0f - 1.5f * dt); // debris slows down
        }
    }

    void EffectPool::Draw(const SceneCanvas& canvas) const
    {
        for (const Particle& p : m_particles)
        {
            if (p.lifetime <= 0.0f)
                continue;
            const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            // Colour falls to 20% at the end of life, while alpha stays 1.
            const glm::vec4 colour(glm::vec3(p.colour) * (1.0f - 0.8f * t), 1.0f);
            if (p.ring)
            {
                // A core-hit ring grows from 34 units to 170, with the next argument falling from
                // 10 to 2.
                canvas.GroundRing(p.position, std::max(1.0f, p.size * (0.2f + 0.8f * t)), 8.0f * (1.0f - t) + 2.0f,
                                  RingSegments, colour, 2.0f);
                continue;
            }
            // Boxes shrink to 40% of their size and spin about their axis at spin radians per
            // second.
            const float half = p.size * (1.0f - 0.6f * t);
            glm::mat4 model = glm::translate(glm::mat4(1.0f), p.position);
            model = glm::rotate(model, p.spin * p.age, p.axis);
            canvas.Box(glm::scale(model, glm::vec3(half)), colour);
        }
    }

    void EffectPool::Clear()
    {
        // Serials keep counting, so the oldest-first order still holds after a clear.
        for (Particle& p : m_particles)
            p.lifetime = 0.0f;
        m_cursor = 0;
    }

    int EffectPool::LiveCount() const
    {
        int n = 0;
        for (const Particle& p : m_particles)
            n += p.lifetime > 0.0f ? 1 : 0;
        return n;
    }
}
