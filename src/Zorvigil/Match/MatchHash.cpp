// The match's state hash: FNV-1a over the counters and every record in slot order.

#include "Match.h"

#include "FloatParts.h"

namespace Zorva
{
    namespace
    {
        class Fnv
        {
        public:
            void Bytes(const void* p, size_t n)
            {
                const unsigned char* b = static_cast<const unsigned char*>(p);
                for (size_t i = 0; i < n; ++i)
                {
                    m_hash ^= b[i];
                    m_hash *= 1099511628211ull;
                }
            }
            void Int(int64_t v) { Bytes(&v, sizeof v); }
            void Float(float v) { Bytes(&v, sizeof v); }
            void Vec(const glm::vec3& v) { PutFloats(*this, v); }
            void Quat(const glm::quat& q) { PutFloats(*this, q); }
            void Transform(const Zorva::Transform& t) { PutFloats(*this, t); }
            void Body(const PhysicsObject& body)
            {
                Vec(body.GetPosition());
                Vec(body.GetVelocity());
            }
            uint64_t Value() const { return m_hash; }

        private:
            uint64_t m_hash = 14695981039346656037ull;
        };

        // Ships and guns are only seen turned (the scene drawer turns them): their rotation is
        // left out.
        void PlaceOf(Fnv& h, const Zorva::Transform& t, bool withRotation)
        {
            if (withRotation)
            {
                h.Transform(t);
                return;
            }
            h.Vec(t.position);
            h.Vec(t.scale);
        }

        // Every live record of a pool in slot order: its slot, its transform, then its own fields.
        template <class Pool, class Fields>
        void HashRecords(Fnv& h, Pool& pool, bool withRotation, Fields fields)
        {
            for (auto record : pool)
            {
                h.Int(record.Index());
                PlaceOf(h, record->transform, withRotation);
                fields(*record);
            }
        }
    }

    uint64_t Match::StateHash() const
    {
        // The pools iterate through handles only; nothing below writes.
        GameWorld& w = const_cast<GameWorld&>(m_world);
        Fnv h;
        h.Float(w.coins);
        h.Int(w.lives);
        h.Int(w.wave);
        h.Float(w.totalCoins);
        h.Int(w.towersPlaced);
        h.Float(w.archerPrice);
        h.Float(w.canonPrice);
        h.Transform(w.core.transform);
        // Portals, bullets and asteroids are drawn as they stand: their whole transform is state.
        HashRecords(h, w.portals, true, [&](const Portal& p) {
            h.Float(p.waveTimer);
            h.Int(p.shipsToSpawn);
            h.Float(p.spawnTimer);
        });
        HashRecords(h, w.ships, false, [&](const Ship& s) {
            h.Body(s.physics);
            h.Float(s.health);
            h.Float(s.maxHealth);
            h.Vec(s.steering.target);
            h.Int(s.steering.waypointIndex);
            h.Int(s.isBoss ? 1 : 0);
        });
        HashRecords(h, w.towers, false, [&](const Tower& t) {
            h.Int(t.level);
            h.Float(t.stats[0].cooldown);
            h.Vec(t.aim);
            // Nearest, every tower's start, adds nothing: hashes of matches that never chose
            // another priority stay what they were before there was a choice.
            if (t.targetPriority != TargetPriority::Nearest)
                h.Int(t.targetPriority);
        });
        HashRecords(h, w.bullets, true, [&](const Bullet& b) {
            h.Body(b.physics);
            h.Float(b.lifetime);
            h.Float(b.damage);
        });
        HashRecords(h, w.asteroids, true, [](const Asteroid&) {});
        return h.Value();
    }
}
