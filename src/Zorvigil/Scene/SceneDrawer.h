#pragma once

// The match as seen: every record drawn between its last two steps, the core, the stars, the
// glows and the effects. It reads the match and never writes it; what is only seen (a ship's
// facing, a gun's turn, the selection's pulse, the camera's shake, the effects) is its own and
// moves with the frame's time, so it looks the same at any speed and frame rate, and how often
// the match is drawn never changes the match.

#include "MatchVisuals.h"

#include "Zorvigil/Entities/Camera.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/GridCell.h"
#include "Zorvigil/Entities/MatchRandom.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace Zorva
{
    class GraphicsEngine;
    struct Resources;

    // One frame's picture: what the layer hands the drawer.
    struct SceneFrame
    {
        const GameWorld* pWorld = nullptr;
        Camera camera;         // as the player moved it, without the shake
        float fraction = 1.0f; // 0: the step before the last, 1: the last step
        float frameTime = 0.0f; // real seconds since the last frame; 0 holds the picture
        // The tower on this cell is tinted (a placement it blocks).
        bool tinted = false;
        GridCell tintCell;
        glm::vec4 tint{1.0f};
    };

    class SceneDrawer
    {
    public:
        SceneDrawer(GraphicsEngine* pGraphics, const Resources* pResources);

        // Forgets what was seen: effects, turns, the pulse, the shake.
        void Reset();
        // Takes what the last step did (its events): effects and camera shakes to show. After
        // every step.
        void AfterStep(const MatchEvents& events);
        // The core-hit shock's colour, for the effects of the steps to come.
        void SetCoreHitColour(const glm::vec4& colour) { m_visuals.effects.SetCoreHitColour(colour); }

        // Moves what is only seen on by the frame's time, then draws the records in the order
        // portals, bullets, towers, ships, asteroids, and the core.
        void DrawWorld(const SceneFrame& frame);
        // The stars, the glows under the portals and the core, and the effects; after the
        // placement preview.
        void DrawAround(const SceneFrame& frame) const;

        // The camera the frame is drawn with: the player's, shaken.
        const Camera& GetCamera() const { return m_camera; }
        int GetShakesLeft() const { return m_shakesLeft; }
        const MatchVisuals& GetVisuals() const { return m_visuals; }

        static constexpr float ShakeStepTime = 0.03f;
        static constexpr float ShakeMagnitude = 10.0f; // largest displacement per horizontal axis
        static constexpr float MinShakeOffset = 2.0f;

    private:
        void Advance(const GameWorld& world, float dt);
        void AdvanceShake(float dt);

        // A gun's turn, by tower slot; a new tower in the slot starts unturned.
        struct GunTurn
        {
            int64_t id = -1;
            glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        };

        GraphicsEngine* m_pGraphics;
        const Resources* m_pResources;
        MatchVisuals m_visuals;
        Camera m_camera;
        GunTurn m_turns[GameWorld::TowerCapacity];
        int64_t m_pulseTower = -1; // the selected tower whose pulse runs
        bool m_pulseRising = false;
        float m_brightness = 1.0f;
        int m_shakesLeft = 0;
        glm::vec3 m_shakeOffset{0.0f};
        float m_shakeTimer = 0.0f;
        // The shake is seen, not played: its draws stay out of the match's generator.
        MatchRandom m_shakeRandom;
    };
}
