#pragma once

// The view behind the main menu: a map like a match's (the core, all eight portals, drifting
// asteroids and a few ships circling) under the stars, seen from a camera that slowly circles
// the core. Drawn with render commands; has nothing to do with a real match.

#include "Zorvigil/Entities/Camera.h"
#include "Zorvigil/Scene/SceneBackdrop.h"

#include <glm/vec3.hpp>

namespace Zorva
{
    class GraphicsEngine;
    struct Resources;

    class MenuBackdrop
    {
    public:
        static constexpr int AsteroidCount = 24;
        static constexpr int ShipCount = 14;
        static constexpr float OrbitSeconds = 240.0f; // one turn of the camera around the core

        MenuBackdrop();

        // Advances the view by dt and draws it for a display of the given size.
        void Render(GraphicsEngine* pGraphics, const Resources& resources, float dt, float displayWidth,
                    float displayHeight);

        const Camera& GetCamera() const { return m_camera; }

    private:
        struct Rock
        {
            glm::vec3 position;
            glm::vec3 axis;
            float scale;
            float spin;
        };
        struct Flyer
        {
            float radius;
            float height;
            float speed; // radians per second, the sign gives the direction
            float phase;
            int kind;    // 0 normal, 1 tank, 2 scout
        };

        void UpdateCamera(float displayWidth, float displayHeight);

        SceneBackdrop m_backdrop;
        Camera m_camera;
        Rock m_rocks[AsteroidCount];
        Flyer m_flyers[ShipCount];
        float m_time = 0.0f;
    };
}
