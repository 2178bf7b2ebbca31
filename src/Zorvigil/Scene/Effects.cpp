/*
 * Runs the effect pool: Spawn turns match events into particles through Emit, Update ages and
 * moves them, and Draw renders each live one as a tumbling box or a growing ground ring. Emit,
 * Update, Release and Clear share the slot bookkeeping. A particle is live while its lifetime is
 * above zero, and each live slot has its free bit cleared. Each live slot also sits in a doubly
 * linked list running from m_oldest to m_newest, and m_live counts them. Emit finds a free slot
 * through the bits, starting at a moving cursor, or evicts the oldest slot when none is free.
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
        const glm::vec4 MuzzleColour(1.7f, 1.6f, 0.9f, 1.0f);
        constexpr float ShipScale = 10.0f; // a normal ship's scale: sizes below are for it
        constexpr int RingSegments = 32;
    }

    Particle& EffectPool::Emit(const glm::vec3& position, const glm::vec3& velocity, const glm::vec4& colour,
                               float size, float lifetime)
    {
        // The first free slot from the cursor on, else the oldest effect makes way.
        const int slot = m_live < Capacity ? FirstFreeFrom(m_cursor) : m_oldest;
        // Moving the cursor past the chosen slot spreads reuse around the array instead of always
        // refilling the lowest free slot.
        m_cursor = (slot + 1) % Capacity;
        // This is true only when the oldest live slot is evicted from a full pool. That slot must
        // leave the list and regain its free bit before Occupy takes it again, or m_live and the
        // links would count it twice.
        if (!(m_particles[slot].lifetime <= 0.0f))
            Release(slot);

        Particle& p = m_particles[slot];
        p.position = position;
        p.velocity = velocity;
        p.colour = colour;
        p.size = size;
        p.age = 0.0f;
        p.lifetime = lifetime;
        p.ring = false;
        // The tumble axis leans towards up: y is 1 while x and z lie in [-1, 1], so the vector is
        // never zero before normalising.
        p.axis = glm::normalize(glm::vec3(m_random.Range(-1.0f, 1.0f), 1.0f, m_random.Range(-1.0f, 1.0f)));
        p.spin = m_random.Range(-9.0f, 9.0f);
        p.serial = m_serial++;
        // An Emit with a lifetime of 0 or less writes the slot but leaves it free and unlinked.
        // Update and Draw then skip it, and the next Emit may take it.
        if (!(lifetime <= 0.0f))
            Occupy(slot);
        return p;
    }

    int EffectPool::FirstFreeFrom(int start) const
    {
        // The words from start's on, start's own masked below start, then the words before it.
        for (int n = 0; n <= Words; ++n)
        {
            // Example with start 130: word 2 comes first with bits 0 and 1 masked off. Then words
            // 3 to 11 and 0 to 1 are searched whole. Last, at n == Words, word 2 is searched again
            // with only bits 0 and 1 left.
            const int word = (start / 64 + n) % Words;
            uint64_t bits = m_free[word];
            if (n == 0)
                bits &= ~uint64_t(0) << (start % 64);
            else if (n == Words)
                bits &= (uint64_t(1) << (start % 64)) - 1;
            if (bits != 0)
                return word * 64 + __builtin_ctzll(bits);
        }
        return -1; // unreachable while fewer than Capacity are live
    }

    // A slot turns live: it leaves the free bits and becomes the newest.
    void EffectPool::Occupy(int slot)
    {
        m_free[slot / 64] &= ~(uint64_t(1) << (slot % 64));
        ++m_live;
        // The slot is appended at the newest end of the birth-order list. Its older neighbour is
        // the previous newest slot, or -1 when the list was empty.
        m_older[slot] = int16_t(m_newest);
        m_newer[slot] = -1;
        if (m_newest >= 0)
            m_newer[m_newest] = int16_t(slot);
        else
            m_oldest = slot;
        m_newest = slot;
    }

    void EffectPool::Release(int slot)
    {
        m_free[slot / 64] |= uint64_t(1) << (slot % 64);
        --m_live;
        const int older = m_older[slot];
        const int newer = m_newer[slot];
        // A missing neighbour means the slot was at an end of the list, so m_oldest or m_newest
        // moves to the other neighbour instead.
        if (older >= 0)
            m_newer[older] = int16_t(newer);
        else
            m_oldest = newer;
        if (newer >= 0)
            m_older[newer] = int16_t(older);
        else
            m_newest = older;
    }

    void EffectPool::Spawn(const MatchEvents& events)
    {
        for (int i = 0; i < events.count; ++i)
            Spawn(events[i]);
    }

    void EffectPool::Spawn(const MatchEvent& event)
    {
        // Sizes scale with the event's size relative to a normal ship. A ship of size 20 gives k =
        // 2, so its hit flash starts with a half side of 9.
        const float k = event.size / ShipScale;
        auto scatter = [this](float speed) {
            // y is drawn from -0.4 to 1, so sparks mostly fly upward. The speed is scaled by a
            // random 0.5 to 1, and a near-zero vector falls back to straight up.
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
            // Debris speed grows with the square root of k: k = 4 gives up to 380. Every third
            // piece (i = 0, 3, 6, 9) takes the ember colour.
            for (int i = 0; i < 10; ++i)
                Emit(event.position, scatter(190.0f * std::sqrt(k)), i % 3 == 0 ? EmberColour : FireColour,
                     m_random.Range(2.0f, 4.0f) * k, m_random.Range(0.45f, 0.9f));
            break;
        case MatchEvent::CoreHit:
        {
            // Two rings, one inside the other: the shock reads by its shape, not only its colour.
            const glm::vec3 ground(event.position.x, 0.0f, event.position.z);
            // The rings lie on the ground at y = 0 with fixed sizes of 170 and 115, not scaled by
            // k. The ring flag is set on the particle Emit returns.
            Emit(ground, glm::vec3(0.0f), m_coreHitColour, 170.0f, 0.6f).ring = true;
            Emit(ground, glm::vec3(0.0f), m_coreHitColour, 115.0f, 0.6f).ring = true;
            for (int i = 0; i < 8; ++i)
                Emit(event.position, scatter(220.0f), m_coreHitColour, 5.0f, 0.5f);
            break;
        }
        case MatchEvent::TowerFired:
            // The muzzle flash appears 45·k ahead along the firing direction and drifts slowly
            // forward.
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
                // The slot index comes from the pointer's offset in the array. Zeroing lifetime
                // first marks the slot free for Draw and later searches.
                Release(int(&p - m_particles));
                continue;
            }
            p.position += p.velocity * dt;
            // Each step damps velocity by 1 − 1.5·dt, clamped at 0 for long steps. At dt = 0.016
            // the speed keeps 97.6%, and a step of 0.667 or longer stops it.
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
            // The colour dims linearly to 20% by the end of the particle's life; alpha stays 1.
            const glm::vec4 colour(glm::vec3(p.colour) * (1.0f - 0.8f * t), 1.0f);
            if (p.ring)
            {
                // A ring grows from 20% of its size to full size while its width thins from 10 to
                // 2. Its radius is never below 1.
                canvas.GroundRing(p.position, std::max(1.0f, p.size * (0.2f + 0.8f * t)), 8.0f * (1.0f - t) + 2.0f,
                                  RingSegments, colour, 2.0f);
                continue;
            }
            // A box shrinks from its full half side to 40%, turning by spin·age radians about its
            // own axis.
            const float half = p.size * (1.0f - 0.6f * t);
            glm::mat4 model = glm::translate(glm::mat4(1.0f), p.position);
            model = glm::rotate(model, p.spin * p.age, p.axis);
            canvas.Box(glm::scale(model, glm::vec3(half)), colour);
        }
    }

    void EffectPool::Clear()
    {
        for (Particle& p : m_particles)
            p.lifetime = 0.0f;
        m_cursor = 0;
        for (int slot = 0; slot < Capacity; ++slot)
            m_free[slot / 64] |= uint64_t(1) << (slot % 64);
        m_live = 0;
        m_oldest = -1;
        m_newest = -1;
    }

    int EffectPool::LiveCount() const
    {
        int n = 0;
        // This counts by scanning lifetimes rather than reading m_live.
        for (const Particle& p : m_particles)
            n += p.lifetime > 0.0f ? 1 : 0;
        return n;
    }
}
