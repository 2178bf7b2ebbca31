#pragma once

#include <cstdint>

namespace Zorva
{
    // Category bits of the bodies; a body's mask names the categories it looks for.
    struct CollisionCategory
    {
        static constexpr uint32_t Bullet = 1;
        static constexpr uint32_t Ship = 2;
        static constexpr uint32_t Core = 4;
        static constexpr uint32_t Portal = 8;
        static constexpr uint32_t Asteroid = 16;
    };
}
