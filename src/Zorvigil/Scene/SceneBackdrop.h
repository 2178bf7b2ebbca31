#pragma once

// What the map floats in and what marks its places: a starfield far below the map (stars at
// several depths, so they drift at different speeds as the camera slides) and glowing rings
// under the portals and the core, drawn through render commands with the match camera; and the
// grid of build cells on the ground, fading with distance, drawn as lines on the user
// interface's background list (hundreds of thin lines cost one draw there). Looks only.

#include "Zorvigil/Entities/GridCell.h"

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

struct ImDrawList;

namespace Zorva
{
    struct Camera;
    struct SceneCanvas;

    class SceneBackdrop
    {
    public:
        static constexpr int StarCount = 260; // about a third in view: each costs a draw
        static constexpr float StarTile = 13000.0f; // the star pattern repeats every tile, in x and z
        static constexpr int GridRadius = 9;        // cells drawn around the grid's focus

        explicit SceneBackdrop(uint32_t seed = 0x2F6E2B1u);

        // Stars seen from the camera, twinkling with `time` (seconds).
        void DrawStars(const SceneCanvas& canvas, const Camera& camera, float time) const;
        // The cell lines around `focus`, brightest there and gone GridRadius cells away.
        static void DrawGrid(ImDrawList* pDrawList, const Camera& camera, glm::vec2 display, GridCell focus);
        // A pulsing ring of `colour` at a place of the map (a portal or the core); nothing when
        // the place is well out of view.
        static void DrawGlow(const SceneCanvas& canvas, const glm::vec3& place, float radius, const glm::vec3& colour,
                             float time);

        // Where star `i` is drawn for a camera: the tile copy nearest to what the camera sees.
        glm::vec3 StarPosition(int i, const Camera& camera) const;

    private:
        struct Star
        {
            glm::vec3 base; // x and z within one tile, y below the map
            float size;     // drawn size in pixels, roughly
            glm::vec3 colour;
            float phase;
        };

        Star m_stars[StarCount];
    };
}
