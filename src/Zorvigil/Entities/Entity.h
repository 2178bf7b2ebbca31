#pragma once

#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Zorva
{
    struct Transform
    {
        glm::vec3 position{0.0f, 0.0f, 0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; // glm's constructor takes w first
        glm::vec3 scale{1.0f, 1.0f, 1.0f};
    };

    // translate(position) x rotate(rotation) x scale(scale): how every record is drawn.
    inline glm::mat4 ModelMatrix(const Transform& t)
    {
        return glm::translate(glm::mat4(1.0f), t.position) * glm::mat4_cast(t.rotation) *
               glm::scale(glm::mat4(1.0f), t.scale);
    }

    // Next value of the process-wide id counter; every record construction takes one.
    int64_t NextEntityId();

    // Common head of every record on the map (and of the camera).
    struct Entity
    {
        Entity() : id(NextEntityId()) {}

        int64_t id;
        Transform transform;
    };
}
