#pragma once

#include "GridCell.h"

namespace Zorva
{
    struct GameWorld;

    constexpr int PortalPlaceCount = 8;

    // Where the portal of bit `bit` (0 ... 7) of a portal mask stands.
    glm::vec3 PortalPlace(int bit);

    // The 3 x 3 blocks around the core and every portal, and cells holding a tower, cannot
    // be built on. There is no map boundary; asteroids do not block.
    bool IsCellBuildable(GameWorld& world, GridCell cell);
}
