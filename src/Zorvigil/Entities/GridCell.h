#pragma once

#include <cmath>

#include <glm/vec3.hpp>

namespace Zorva
{
    // A map cell of 100 x 100 world units; y runs along the world's Z axis.
    struct GridCell
    {
        int x = 0;
        int y = 0;

        bool operator==(const GridCell& other) const { return x == other.x && y == other.y; }
        bool operator!=(const GridCell& other) const { return !(*this == other); }
    };

    constexpr float CellSize = 100.0f;

    // Halfway points go to the cell farther from zero (roundf), so 50 -> 1 and -50 -> -1.
    inline GridCell WorldToCell(const glm::vec3& p)
    {
        return GridCell{static_cast<int>(std::roundf(p.x / CellSize)), static_cast<int>(std::roundf(p.z / CellSize))};
    }

    // The centre of the cell on the ground plane.
    inline glm::vec3 CellToWorld(GridCell cell)
    {
        return glm::vec3(static_cast<float>(cell.x) * CellSize, 0.0f, static_cast<float>(cell.y) * CellSize);
    }
}
