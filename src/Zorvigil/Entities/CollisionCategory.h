#pragma once

#include <cstdint>

namespace Zorva
{
    // Category bits of the bodies; a body's mask names the categories it looks for.
    namespace CollisionCategory
    {
        enum : uint32_t
        {
            Bullet = 1u << 0,
            Ship = 1u << 1,
            Core = 1u << 2,
            Portal = 1u << 3,
            Asteroid = 1u << 4,
        };
    }
}
