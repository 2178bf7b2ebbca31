#pragma once

#include "Zorvigil/Scene/ColourVision.h"

namespace Zorva
{
    struct Camera;
    struct GameWorld;

    // The map's corner square: marks for towers, ships, asteroids, the core and the portals, and
    // the camera's frame, in the colour-vision palette's colours (HudLayout.h). It only reads the
    // world and the camera.
    class Minimap
    {
    public:
        void Draw(GameWorld& world, const Camera& camera, ColourVision vision = ColourVision::Default) const;
    };
}
