#pragma once

#include "Zorvigil/Controls/Controls.h"

namespace Zorva
{
    struct Camera;

    // Drives the player's camera: slides it with the arrow keys and the bound camera keys
    // (unless `keysMove` is off: while placing they step the cursor) within the map's limits,
    // zooms it with the mouse wheel (outside the windows), the keypad's + and - and the bound
    // zoom keys and buttons, and rebuilds the view and projection matrices. The shake a core hit
    // asks for is the scene drawer's: it only moves the picture.
    class CameraController
    {
    public:
        explicit CameraController(Camera* pCamera) : m_pCamera(pCamera) {}

        void UpdateCamera(float dt, const Controls& controls = Controls(), bool keysMove = true);

        static constexpr float Speed = 500.0f; // world units per second
        static constexpr float MinX = -1225.0f;
        static constexpr float MaxX = 1225.0f;
        static constexpr float MinZ = -1075.0f;
        static constexpr float MaxZ = 1950.0f;
        static constexpr float Pitch = -60.0f; // degrees
        static constexpr float NearPlane = 1.0f;
        static constexpr float FarPlane = 10000.0f;
        // Zoom: 1 is the match's own view; out to a little more of the map, in to a tower's detail.
        static constexpr float MinZoom = 0.7f;
        static constexpr float MaxZoom = 2.5f;
        static constexpr float ZoomPerNotch = 1.15f;  // one step of the mouse wheel
        static constexpr float ZoomPerSecond = 2.0f;  // a zoom key or button held

    private:
        Camera* m_pCamera;
    };
}
