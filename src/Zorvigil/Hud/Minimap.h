#pragma once

namespace Zorva
{
    struct Camera;
    struct GameWorld;

    // The map's corner square: marks for towers, ships, asteroids, the core and the portals, and
    // the camera's frame. It only reads the world and the camera.
    class Minimap
    {
    public:
        void Draw(GameWorld& world, const Camera& camera) const;
    };
}
