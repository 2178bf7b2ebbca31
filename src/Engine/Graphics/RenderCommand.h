#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace Zorva
{
    // One draw, with everything it needs copied in: no camera or scene lives elsewhere.
    // A default command draws the built-in cube (mesh 0) white, with identity matrices.
    struct RenderCommand
    {
        glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f}; // multiplicative tint
        uint32_t meshId = 0;
        glm::mat4 model{1.0f};
        glm::mat4 view{1.0f};
        glm::mat4 projection{1.0f};
    };

    enum class Primitive
    {
        Cube = 0,
    };
}
