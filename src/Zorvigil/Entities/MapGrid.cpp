/*
 * Gives the fixed portal positions and decides which grid cells a tower may be built on, from the
 * core, the portals and the towers of a world.
 */
#include "MapGrid.h"

#include "GameWorld.h"

#include <cstdlib>

namespace Zorva
{
    namespace
    {
        const glm::vec3 s_portalPlaces[PortalPlaceCount] = {
            {-1100.0f, 0.0f, -1100.0f}, {0.0f, 0.0f, -1500.0f}, {1100.0f, 0.0f, -1100.0f}, {-1500.0f, 0.0f, 0.0f},
            {1500.0f, 0.0f, 0.0f},      {-1100.0f, 0.0f, 1100.0f}, {0.0f, 0.0f, 1500.0f},  {1100.0f, 0.0f, 1100.0f},
        };

        bool InBlock(GridCell centre, GridCell cell)
        {
            // Chebyshev distance at most 1, the 3 x 3 block centred on `centre`: centre (0, 0)
            // covers (-1, -1) to (1, 1).
            return std::abs(cell.x - centre.x) <= 1 && std::abs(cell.y - centre.y) <= 1;
        }
    }

    glm::vec3 PortalPlace(int bit)
    {
        ZORVA_ASSERT(bit >= 0 && bit < PortalPlaceCount);
        // Past the assert, an out-of-range bit gives the origin rather than reading outside the
        // table.
        if (bit < 0 || bit >= PortalPlaceCount)
            return glm::vec3(0.0f);
        return s_portalPlaces[bit];
    }

    bool IsCellBuildable(GameWorld& world, GridCell cell)
    {
        if (InBlock(WorldToCell(world.core.transform.position), cell))
            return false;
        for (Handle<Portal> portal : world.portals)
        {
            if (InBlock(WorldToCell(portal->transform.position), cell))
                return false;
        }
        for (Handle<Tower> tower : world.towers)
        {
            if (tower->gridCell == cell)
                return false;
        }
        return true;
    }
}
