#pragma once

#include "Zorvigil/User/ColourVision.h"

namespace Zorva
{
    struct GameWorld;

    // The map's corner square: marks for towers, ships, asteroids, the core and the portals, and
    // the camera's frame, in the colour-vision palette's colours (HudLayout.h). It only reads the
    // world.
    class Minimap
    {
    public:
        void Draw(GameWorld& world, ColourVision vision = ColourVision::Default) const;
    };
}
