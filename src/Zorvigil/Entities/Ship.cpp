/*
 * Sets up a released ship with a jittered start, a three-point route to the core, and a body
 * pushed off in a random direction. Its speed, force and health come from its kind and wave. All
 * three random draws come from the match's generator.
 */
#include "Ship.h"

#include "BodySetup.h"
#include "MatchRandom.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace Zorva
{
    void Ship::Init(const glm::vec3& spawnPoint, int meshId_, int kind, int wave, MatchRandom& random)
    {
        // The order of the draws matters: matches replay from a seed.
        float dz = random.Range(-30.0f, 30.0f);
        float dx = random.Range(-30.0f, 30.0f);
        transform.position = glm::vec3(spawnPoint.x - dx, spawnPoint.y, spawnPoint.z - dz);
        transform.scale = glm::vec3(10.0f);
        transform.rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f); // the scene drawer faces it along its flight

        // The route is built from the spawn point, not the jittered position; the first two
        // points are pulled 100 units towards the middle of the route.
        glm::vec3 offset = glm::normalize(steering.waypoints[2] - spawnPoint) * 100.0f;
        // The offset was taken from the earlier waypoints[2], which the default and this reset
        // both keep at the origin, so it points from the spawn point towards the core.
        steering.waypoints[2] = glm::vec3(0.0f);
        // Spawn (1000, 0, 0): offset (-100, 0, 0), climb point (900, 300, 0), cruise point (100,
        // 300, 0).
        steering.waypoints[0] = glm::vec3(spawnPoint.x, spawnPoint.y + 300.0f, spawnPoint.z) + offset;
        steering.waypoints[1] =
            glm::vec3(steering.waypoints[2].x, steering.waypoints[2].y + 300.0f, steering.waypoints[2].z) - offset;
        steering.target = steering.waypoints[0];
        steering.waypointIndex = 0;

        // An angle of 135 to 225 degrees gives a unit velocity in the x-y plane, with x between -1
        // and about -0.71.
        float theta = glm::radians(random.Range(135.0f, 225.0f));
        SetUpBody(physics, this,
                  {.position = transform.position,
                   .velocity = glm::vec3(std::cos(theta), std::sin(theta), 0.0f),
                   .radius = 10.0f,
                   .mass = 10.0f,
                   .category = CollisionCategory::Ship,
                   .mask = CollisionCategory::Bullet | CollisionCategory::Ship | CollisionCategory::Core |
                           CollisionCategory::Asteroid});

        // Wave 5: 180 for a normal ship, 270 for a tank, 120 for a scout.
        float baseHealth = 100.0f + static_cast<float>(wave - 1) * 20.0f;
        switch (kind)
        {
        case ShipKind::Normal:
            steering.maxSpeed = 100.0f;
            steering.maxForce = 10.0f;
            maxHealth = baseHealth;
            break;
        case ShipKind::Tank:
            steering.maxSpeed = 100.0f / 1.5f;
            steering.maxForce = 10.0f / 1.5f;
            maxHealth = baseHealth * 1.5f;
            break;
        case ShipKind::Scout:
            steering.maxSpeed = 150.0f;
            steering.maxForce = 15.0f;
            maxHealth = baseHealth / 1.5f;
            break;
        // Any other kind leaves speed, force and maxHealth as they were.
        default:
            break;
        }

        steering.force = glm::vec3(0.0f);
        health = maxHealth;
        meshId = meshId_;
    }
}
