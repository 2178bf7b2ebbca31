#pragma once

#include "Zorvigil/Entities/MatchRandom.h"
#include "Zorvigil/Layers/Controls.h"

namespace Zorva
{
    struct GameWorld;

    // Drives the world's camera: slides it with the arrow keys and the bound camera keys
    // (unless `keysMove` is off: while placing they step the cursor) within the map's limits,
    // applies the shake queued by core hits, and rebuilds the view and projection matrices.
    class CameraController
    {
    public:
        explicit CameraController(GameWorld* pWorld) : m_pWorld(pWorld) {}

        void UpdateCamera(float dt, const Controls& controls = Controls(), bool keysMove = true);

        static constexpr float Speed = 500.0f; // world units per second
        static constexpr float MinX = -1225.0f;
        static constexpr float MaxX = 1225.0f;
        static constexpr float MinZ = -1075.0f;
        static constexpr float MaxZ = 1950.0f;
        static constexpr float ShakeStepTime = 0.03f;
        static constexpr float MinShakeOffset = 2.0f;
        static constexpr float Pitch = -60.0f; // degrees
        static constexpr float NearPlane = 1.0f;
        static constexpr float FarPlane = 10000.0f;

    private:
        GameWorld* m_pWorld;
        // The shake is seen, not played: its draws stay out of the match's generator, so how
        // often frames are drawn cannot change the match.
        MatchRandom m_shakeRandom;
    };
}
