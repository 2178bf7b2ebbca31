#pragma once

namespace Zorva
{
    class GraphicsEngine;
    struct GameWorld;
    struct Resources;

    // Draws every record of the world as the systems last left it, changing nothing: no aim is
    // turned, no pulse advanced, no bullet's last position moved. The paused match behind the
    // pause menu is drawn this way.
    void DrawFrozenWorld(GraphicsEngine* pGraphics, const Resources& resources, GameWorld& world);
}
