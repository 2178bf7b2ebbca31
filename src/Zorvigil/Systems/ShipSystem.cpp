/*
 * Steers each ship of a match along its waypoints and settles what it touched this step.
 * BeginUpdate caches the asteroids. Each UpdateItem then sums weighted seek, avoidance and
 * separation forces, clamps speed and force, and checks collisions in order: core, then bullets,
 * then asteroids. EndUpdate drops the cache. A core hit or a lethal bullet hit removes the ship,
 * and only a ship that touched none of them can move on to its next waypoint.
 */
#include "ShipSystem.h"

#include "Zorvigil/Entities/CollisionCategory.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/Resources.h"

#include "Engine/AudioEngine.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace Zorva
{
    namespace
    {
        // Asteroids whose projection on the heading lies up to 10 units behind the ship still
        // count for avoidance.
        constexpr float LookBehind = -10.0f;
        constexpr float AvoidanceMargin = 50.0f;
        // Neighbours nearer than SeparationMin or farther than SeparationMax add nothing; the
        // lower bound keeps a near-zero distance out of the division.
        constexpr float SeparationMin = 0.01f;
        constexpr float SeparationMax = 100.0f;
        constexpr float CoreHitVolume = 0.3f;
        constexpr float KillVolume = 0.1f;
    }

    // Copies each asteroid's position and radius once per step, so every ship's avoidance reads a
    // flat array; reserving the pool's capacity keeps push_back from reallocating.
    void ShipSystem::BeginUpdate()
    {
        m_asteroids.reserve(size_t(GameWorld::AsteroidCapacity));
        m_asteroids.clear();
        for (Handle<Asteroid> asteroid : m_context.pWorld->asteroids)
            m_asteroids.push_back({asteroid->transform.position, asteroid->physics.GetRadius()});
        m_asteroidsValid = true;
    }

    void ShipSystem::EndUpdate() { m_asteroidsValid = false; }

    void ShipSystem::UpdateItem(float, Handle<Ship>& handle)
    {
        Ship* ship = &*handle;
        PhysicsObject& body = ship->physics;

        // The body is authoritative; the transform follows it once per step.
        ship->transform.position = body.GetPosition();

        Steering& steering = ship->steering;
        steering.force = glm::vec3(0.0f);
        steering.force += Seek(ship) * SeekWeight;
        steering.force += AvoidAsteroids(ship) * AvoidanceWeight;
        steering.force += Separate(ship) * SeparationWeight;

        // Clamping the body's velocity here caps speed even though the added force keeps
        // accumulating.
        body.SetVelocity(Truncate(body.GetVelocity(), steering.maxSpeed));
        steering.force = Truncate(steering.force, steering.maxForce);
        // The body's force is a running sum: this adds to every earlier step's force.
        body.AddForce(steering.force);

        AudioEngine* pAudio = m_context.pAudio;
        // The core is checked first, so a ship touching the core and bullets in one step costs a
        // life and pays no kill reward.
        if (body.HasCollision(CollisionCategory::Core))
        {
            if (ship->isBoss)
            {
                m_context.pWorld->lives = -1;
                m_context.pWorld->bossReachedCore = true;
            }
            else
                m_context.pWorld->lives -= 1;
            m_context.pWorld->statistics.Current().shipsReachedCore += 1;
            pAudio->Play(m_context.pResources->explosionSound, CoreHitVolume, false);
            // The shake is only seen, but its length is drawn here, where it always was.
            const int shake = m_context.pWorld->random.Range(5, 10);
            m_context.pWorld->events.Record(MatchEvent::CoreHit, ship->transform.position);
            m_context.pWorld->events.Last().shake = shake;
            // Returning right after removal keeps the rest of the step, waypoints included, off a
            // ship leaving the field.
            m_context.pWorld->ships.Remove(handle);
            return;
        }

        if (body.HasCollision(CollisionCategory::Bullet))
        {
            // Every bullet of the contact group counts, including bullets the bullet system
            // removed earlier this step: removal only takes effect at the next flush.
            MatchStatistics& statistics = m_context.pWorld->statistics;
            float damage = 0.0f;
            int lastTower = -1; // the kill goes to the last bullet of the ring
            // Contacts form a ring through this body: the walk stops on coming back to it, or on
            // null when there are none.
            for (PhysicsObject* b = body.GetNextContact(); b != nullptr && b != &body; b = b->GetNextContact())
            {
                if (b->GetUserDataType() != Type<Bullet>::Id())
                    continue;
                const Bullet& bullet = *b->GetUserData<Bullet>();
                damage += bullet.damage;
                // A bullet whose tower has no statistics line still deals damage but adds no hits
                // and cannot take the kill.
                if (TowerStatistics* pLine = statistics.Tower(bullet.tower))
                {
                    pLine->hits += 1;
                    pLine->damage += bullet.damage;
                    lastTower = bullet.tower;
                }
            }
            // All bullets of a step land together: a ship with 10 health hit by three 4-damage
            // bullets drops to -2 and dies once.
            ship->health -= damage;
            if (ship->health <= 0.0f)
            {
                statistics.Current().shipsDestroyed += 1;
                if (TowerStatistics* pLine = statistics.Tower(lastTower))
                    pLine->kills += 1;
            }
            m_context.pWorld->events.Record(ship->health <= 0.0f ? MatchEvent::ShipDestroyed : MatchEvent::ShipHit,
                                    ship->transform.position, glm::vec3(0.0f), ship->transform.scale.x);
            if (ship->health <= 0.0f)
            {
                m_context.pWorld->AddCoins(KillReward);
                m_context.pWorld->kills += 1;
                pAudio->Play(m_context.pResources->explosionSound, KillVolume, false);
                m_context.pWorld->ships.Remove(handle);
            }
            return;
        }

        if (body.HasCollision(CollisionCategory::Asteroid))
            return;

        // Index 2 is the last waypoint and stays the target; within WaypointReached of an earlier
        // one, the next becomes the target.
        if (steering.waypointIndex != 2 &&
            glm::length(steering.target - ship->transform.position) <= WaypointReached)
        {
            steering.waypointIndex += 1;
            steering.target = steering.waypoints[steering.waypointIndex];
        }
    }

    // Returns desired minus current velocity: a target along +x, maxSpeed 20 and velocity (5,0,0)
    // give (15,0,0).
    glm::vec3 ShipSystem::Seek(Ship* ship)
    {
        ZORVA_ASSERT(glm::dot(ship->steering.target - ship->transform.position,
                              ship->steering.target - ship->transform.position) != 0);
        glm::vec3 toTarget = ship->steering.target - ship->transform.position;
        // Standing exactly on the target has no direction; a NaN here would poison the body
        // for good, so the ship just gets no seek force this step.
        if (glm::dot(toTarget, toTarget) == 0.0f)
            return glm::vec3(0.0f);
        glm::vec3 desiredVelocity = glm::normalize(toTarget) * ship->steering.maxSpeed;
        return desiredVelocity - ship->physics.GetVelocity();
    }

    glm::vec3 ShipSystem::AvoidAsteroids(Ship* ship)
    {
        // Only the leg towards waypoint 1 avoids asteroids; the other legs get no force.
        if (ship->steering.waypointIndex != 1)
            return glm::vec3(0.0f);

        glm::vec3 steering(0.0f);
        float best = -1.0f;
        const glm::vec3 shipPos = ship->transform.position;
        const glm::vec3 shipVel = ship->physics.GetVelocity();
        float speed = glm::length(shipVel);
        if (speed == 0.0f)
            return glm::vec3(0.0f); // no heading to project on
        const glm::vec3 heading = glm::normalize(shipVel);

        // Of the asteroids the heading passes near, the nearest ahead; the first in pool order on a tie.
        const float shipRadius = ship->physics.GetRadius();
        auto consider = [&](const glm::vec3& asteroidPos, float asteroidRadius) {
            glm::vec3 localPos = asteroidPos - shipPos;
            float t = glm::dot(localPos, shipVel) / speed;
            if (!(t > LookBehind))
                return;
            glm::vec3 p = shipPos + heading * t;
            float d = glm::length(p - asteroidPos);
            // Worked: ship at the origin moving (10,0,0) with radius 5, asteroid at (100,0,30)
            // with radius 20: t=100, p=(100,0,0), d=30, r=75, so the push is (0,0,-45), away from
            // the rock and stronger the closer the path runs.
            float r = asteroidRadius + shipRadius + AvoidanceMargin;
            // d == 0: the heading runs through the centre and the push has no direction.
            if (!(r > d) || d == 0.0f)
                return;
            glm::vec3 force = glm::normalize(p - asteroidPos) * (r - d);
            // Only the asteroid met soonest along the path steers the ship; pushes are not summed.
            if (best == -1.0f || best > t)
            {
                steering = force;
                best = t;
            }
        };
        if (m_asteroidsValid)
        {
            for (const AsteroidMark& asteroid : m_asteroids)
                consider(asteroid.position, asteroid.radius);
        }
        else
        {
            for (Handle<Asteroid> asteroid : m_context.pWorld->asteroids)
                consider(asteroid->transform.position, asteroid->physics.GetRadius());
        }
        if (best == -1.0f)
            return glm::vec3(0.0f);
        return steering;
    }

    // Averages the unit directions to nearby ships, skipping non-ships and itself by id, and
    // returns the opposite as a unit vector: one neighbour at (10,0,0) gives (-1,0,0).
    glm::vec3 ShipSystem::Separate(Ship* ship)
    {
        glm::vec3 sum(0.0f);
        int count = 0;
        const glm::vec3 pos = ship->transform.position;
        const QueryResult& neighbours = ship->physics.GetNeighbours();
        for (int i = 0; i < neighbours.Count(); ++i)
        {
            PhysicsObject* o = neighbours.Get(i);
            if (o->GetUserDataType() != Type<Ship>::Id())
                continue;
            Ship* other = o->GetUserData<Ship>();
            if (other->id == ship->id)
                continue;
            float d = glm::length(other->transform.position - pos);
            if (d > SeparationMin && d < SeparationMax)
            {
                glm::vec3 v1 = other->transform.position - pos;
                ZORVA_ASSERT(glm::dot(v1, v1) != 0);
                sum += v1 / d;
                count += 1;
            }
        }
        if (count == 0)
            return glm::vec3(0.0f);
        glm::vec3 away = -(sum / static_cast<float>(count));
        // Offsets that cancel exactly give no direction.
        if (glm::dot(away, away) == 0.0f)
            return glm::vec3(0.0f);
        return glm::normalize(away);
    }

    // Keeps v's direction and caps its length: (30,40,0) with max 10 becomes (6,8,0); a zero
    // vector is returned as is, since normalizing it would give NaN.
    glm::vec3 ShipSystem::Truncate(const glm::vec3& v, float max)
    {
        if (v == glm::vec3(0.0f))
            return v;
        return glm::normalize(v) * std::min(glm::length(v), max);
    }
}
