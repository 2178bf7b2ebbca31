/*
 * Builds up to three range rings around the hovered cell and the selected tower, then draws each
 * as a pulsing ring on the ground. The placing ring shows level-one range in a blocked or free
 * colour. A selected tower gets its current range and, below level 3, the next level's range.
 */
#include "RangeRing.h"

#include "SceneShapes.h"

#include <cmath>

namespace Zorva
{
    namespace
    {
        const glm::vec4 PlacingColour(0.55f, 0.95f, 1.1f, 1.0f);
        const glm::vec4 BlockedColour(1.2f, 0.25f, 0.2f, 1.0f);
        const glm::vec4 CurrentColour(0.35f, 1.1f, 0.55f, 1.0f);
        const glm::vec4 NextLevelColour(1.2f, 0.9f, 0.25f, 1.0f);
    }

    // Ranges come from a throwaway Tower whose SetStats fills the per-level stats; levels outside
    // 1 to 3 and kinds other than Archer and Canon give 0.
    float TowerRange(int kind, int level)
    {
        if (level < 1 || level > 3 || (kind != TowerKind::Archer && kind != TowerKind::Canon))
            return 0.0f;
        Tower tower;
        tower.kind = kind;
        tower.SetStats();
        return tower.stats[level - 1].range;
    }

    RangeRings RangeRingsFor(int placingKind, GridCell hoveredCell, bool placementBlocked, bool hasSelection,
                             const Tower& selected)
    {
        RangeRings out;
        if (placingKind != TowerKind::None)
        {
            const float radius = TowerRange(placingKind, 1);
            // A zero range adds no ring.
            if (radius > 0.0f)
                out.rings[out.count++] = RangeRing{RangeRing::Placing, CellToWorld(hoveredCell), radius,
                                                   placementBlocked ? BlockedColour : PlacingColour};
        }
        if (hasSelection && selected.level >= 1 && selected.level <= 3)
        {
            const glm::vec3 centre = CellToWorld(selected.gridCell);
            // stats[0] is the level in force; stats[level] the next one.
            out.rings[out.count++] = RangeRing{RangeRing::Current, centre, selected.stats[0].range, CurrentColour};
            if (selected.level < 3)
                out.rings[out.count++] =
                    RangeRing{RangeRing::NextLevel, centre, selected.stats[selected.level].range, NextLevelColour};
        }
        return out;
    }

    void DrawRangeRings(const SceneCanvas& canvas, const RangeRings& rings, float time)
    {
        for (int i = 0; i < rings.count; ++i)
        {
            const RangeRing& ring = rings.rings[i];
            // About 75 units per segment keeps big rings round; a gentle pulse marks them as live.
            const int segments = static_cast<int>(std::fmin(96.0f, std::fmax(32.0f, ring.radius / 12.0f)));
            // Brightness swings between 0.7 and 1.0, each ring one radian out of phase with the
            // one before.
            const float pulse = 0.85f + 0.15f * std::sin(time * 4.0f + static_cast<float>(i));
            const float width = ring.role == RangeRing::NextLevel ? 5.0f : 7.0f;
            canvas.GroundRing(ring.centre, ring.radius, width, segments,
                              glm::vec4(glm::vec3(ring.colour) * pulse, 1.0f), 2.0f + static_cast<float>(i));
        }
    }
}
