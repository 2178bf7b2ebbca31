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
        glm::mat4 view{1.0f};
        glm::mat4 projection{1.0f};
    };
}
