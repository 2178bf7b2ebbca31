/*
 * Defines the vertex layout shared by the mesh code and the device: three float vectors for
 * position, normal and colour, with static_asserts pinning each one to its byte offset.
 */
#pragma once

#include <cstddef>

#include <glm/vec3.hpp>

namespace Zorva
{
    // The vertex-buffer format: 36 bytes, no padding. Indices are uint16.
    struct Vertex
    {
        // A default vertex is all zeros, including its colour.
        Vertex() = default;
        Vertex(const glm::vec3& position_, const glm::vec3& normal_, const glm::vec3& color_)
            : position(position_), normal(normal_), color(color_)
        {
        }

        glm::vec3 position{0.0f};
        glm::vec3 normal{0.0f};
        glm::vec3 color{0.0f};
    };

    static_assert(sizeof(Vertex) == 36, "Vertex must be 36 bytes");
    static_assert(offsetof(Vertex, position) == 0, "position at byte 0");
    static_assert(offsetof(Vertex, normal) == 12, "normal at byte 12");
    static_assert(offsetof(Vertex, color) == 24, "color at byte 24");
}
