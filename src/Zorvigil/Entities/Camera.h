#pragma once

#include "Entity.h"

#include <glm/mat4x4.hpp>

namespace Zorva
{
    // The eye over the map, the game layer's (the match has none). The camera controller
    // rewrites its rotation and matrices every frame; until its first update the matrices are
    // identity.
    struct Camera : Entity
    {
        Camera() { transform.position = glm::vec3(0.0f, 900.0f, 450.0f); }

        bool moving = false; // an arrow key was held during the last camera update
        float fieldOfView = 45.0f; // vertical, degrees
        float zoom = 1.0f;         // 1: the match's own view; larger comes nearer the ground
        glm::mat4 view{1.0f};
        glm::mat4 projection{1.0f};

        // Where the view is from: `transform.position` (what the camera keys slide) moved along the
        // view towards the ground by 1 - 1/zoom of the way, so the point looked at stays put.
        glm::vec3 Eye() const
        {
            const glm::vec3 forward = transform.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
            if (zoom == 1.0f || !(forward.y < -1e-3f))
                return transform.position;
            const float toGround = transform.position.y / -forward.y;
            return transform.position + forward * (toGround * (1.0f - 1.0f / zoom));
        }
    };
}
