#pragma once

// Rings on the ground that show how far a tower reaches: the tower being placed (level 1 of its
// kind, red while the cell is blocked), and the selected tower, whose upgrade menu is open, with
// its range now and, below level 3, the range its next level would have. Blocked and next-level
// rings are dashed and crossed or thinner, so they read apart without their colours.

#include "Zorvigil/Entities/Tower.h"
#include "Zorvigil/Entities/GridCell.h"
#include "SignalPalette.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

struct ImDrawList;

namespace Zorva
{
    struct Camera;

    struct RangeRing
    {
        enum Role : int
        {
            Placing = 0,
            Current = 1,
            NextLevel = 2,
        };

        int role = Placing;
        bool blocked = false; // placing on a cell that cannot be built on
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        glm::vec4 colour{1.0f};
    };

    // How a ring is drawn: a solid ring has no gaps; a dashed one draws `dash` of every
    // `dash + gap` steps between its points. A crossed one has an X on its centre cell.
    struct RangeRingStyle
    {
        float width = 2.5f; // pixels
        int dash = 0;       // 0: solid
        int gap = 0;
        bool cross = false;
    };

    struct RangeRings
    {
        int count = 0;
        RangeRing rings[3];
    };

    // Range of a kind at a level (1 ... 3) as a built tower has it; 0 for anything else.
    float TowerRange(int kind, int level);

    // placingKind 0: not placing. hasSelection: a tower is selected (its upgrade menu is open);
    // `selected` is that tower.
    RangeRings RangeRingsFor(int placingKind, GridCell hoveredCell, bool placementBlocked, bool hasSelection,
                             const Tower& selected, const SignalPalette& palette = PaletteFor(ColourVision::Default));

    RangeRingStyle RangeRingStyleFor(const RangeRing& ring);

    // Points on the ground along a ring, as many as the ring is drawn with.
    constexpr int RangeRingPoints = 72;
    glm::vec3 RangeRingPoint(const RangeRing& ring, int i);

    // On the user interface's background list, projected with the camera: smooth lines under
    // every window, over the scene.
    void DrawRangeRings(ImDrawList* pDrawList, const Camera& camera, glm::vec2 display, const RangeRings& rings,
                        float time);
}
