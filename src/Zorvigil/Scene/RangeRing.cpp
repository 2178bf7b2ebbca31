/*
 * Builds and draws the ground rings that show tower ranges. RangeRingsFor picks up to three rings
 * from the placement and selection state. RangeRingStyleFor turns a ring's role into line width,
 * dashes and a cross. DrawRangeRings projects each ring's points to the screen through
 * WorldToScreen and strokes them on an ImGui draw list, each through Stroke, which lays a dark,
 * wider line beneath the coloured one.
 */
#include "RangeRing.h"

#include "Picking.h"

#include "Zorvigil/Entities/TowerKinds.h"

#include <cmath>

#include <imgui.h>

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

namespace Zorva
{
    namespace
    {
        constexpr float CrossHalf = 35.0f; // world units: the X fills most of the 100-unit cell

        void Stroke(ImDrawList* pDrawList, const ImVec2* points, int count, bool closed, ImU32 colour, float width)
        {
            const ImDrawFlags flags = closed ? ImDrawFlags_Closed : ImDrawFlags_None;
            // The dark underlay is 2 px wider at alpha 120, leaving a 1 px dark edge on each side
            // of the coloured line.
            pDrawList->AddPolyline(points, count, IM_COL32(0, 0, 0, 120), flags, width + 2.0f);
            pDrawList->AddPolyline(points, count, colour, flags, width);
        }
    }

    float TowerRange(int kind, int level)
    {
        const TowerKindInfo* pInfo = FindTowerKind(kind);
        // levels[0] to levels[2] hold levels 1 to 3. An unknown kind or an out-of-range level
        // gives 0, which RangeRingsFor treats as no ring.
        if (pInfo == nullptr || level < 1 || level > 3)
            return 0.0f;
        return pInfo->levels[level - 1].range;
    }

    RangeRings RangeRingsFor(int placingKind, GridCell hoveredCell, bool placementBlocked, bool hasSelection,
                             const Tower& selected, const SignalPalette& palette)
    {
        RangeRings out;
        // At most three rings are added, which fills RangeRings' array: one while placing, then
        // the current ring and, below level 3, the next-level ring.
        if (placingKind != TowerKind::None)
        {
            const float radius = TowerRange(placingKind, 1);
            // A radius of 0 from an unknown kind adds no ring at all.
            if (radius > 0.0f)
                out.rings[out.count++] = RangeRing{RangeRing::Placing, placementBlocked, CellToWorld(hoveredCell),
                                                   radius, placementBlocked ? palette.blocked : palette.placing};
        }
        if (hasSelection && selected.level >= 1 && selected.level <= 3)
        {
            const glm::vec3 centre = CellToWorld(selected.gridCell);
            // stats[0] is the level in force; stats[level] the next one.
            out.rings[out.count++] = RangeRing{RangeRing::Current, false, centre, selected.stats[0].range,
                                                         palette.current};
            // At level 3 there is no next-level ring, so selected.stats[level] is read only at
            // level 1 or 2.
            if (selected.level < 3)
                out.rings[out.count++] =
                    RangeRing{RangeRing::NextLevel, false, centre, selected.stats[selected.level].range,
                              palette.nextLevel};
        }
        return out;
    }

    RangeRingStyle RangeRingStyleFor(const RangeRing& ring)
    {
        RangeRingStyle style;
        if (ring.role == RangeRing::Placing && ring.blocked)
        {
            style.width = 3.0f;
            style.dash = 2; // short dashes, and a cross on the cell
            style.gap = 2;
            style.cross = true;
        }
        else if (ring.role == RangeRing::Current)
        {
            style.width = 3.5f;
        }
        else if (ring.role == RangeRing::NextLevel)
        {
            style.width = 2.0f;
            style.dash = 4; // long dashes, thinner than the solid ring of the range now
            style.gap = 2;
        }
        return style;
    }

    glm::vec3 RangeRingPoint(const RangeRing& ring, int i)
    {
        // The angle is i/72 of a full turn, so i = 18 is a quarter turn. The ring lies flat at the
        // centre's height.
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(RangeRingPoints);
        return ring.centre + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * ring.radius;
    }

    void DrawRangeRings(ImDrawList* pDrawList, const Camera& camera, glm::vec2 display, const RangeRings& rings,
                        float time)
    {
        for (int r = 0; r < rings.count; ++r)
        {
            const RangeRing& ring = rings.rings[r];
            ImVec2 points[RangeRingPoints];
            bool visible = true;
            // If one point lies behind the camera, the whole ring is dropped rather than drawn
            // with points that failed to project.
            for (int i = 0; i < RangeRingPoints && visible; ++i)
            {
                glm::vec2 p;
                visible = WorldToScreen(camera, RangeRingPoint(ring, i), display, p);
                points[i] = ImVec2(p.x, p.y);
            }
            if (!visible)
                continue;
            // A gentle pulse marks the rings as live; a dark edge keeps them readable on bright models.
            const float pulse = 0.8f + 0.2f * std::sin(time * 4.0f + static_cast<float>(r));
            // Palette colours may exceed 1; clamping keeps them in ImGui's 0 to 1 range.
            const glm::vec4 c = glm::min(ring.colour, glm::vec4(1.0f));
            const ImU32 colour = ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, 0.9f * pulse));
            const RangeRingStyle style = RangeRingStyleFor(ring);
            if (style.dash <= 0)
            {
                Stroke(pDrawList, points, RangeRingPoints, true, colour, style.width);
            }
            else
            {
                // Each dash runs over dash + 1 points, so a dash of n steps is n steps long.
                for (int start = 0; start < RangeRingPoints; start += style.dash + style.gap)
                {
                    ImVec2 dash[RangeRingPoints + 1];
                    int n = 0;
                    // With dash 2 and gap 2, dashes start every 4 points: 18 dashes of 3 points.
                    // With dash 4 and gap 2, they start every 6 points: 12 dashes of 5 points. The
                    // index wrap lets the last dash reach point 0.
                    for (int i = start; i <= start + style.dash; ++i)
                        dash[n++] = points[i % RangeRingPoints];
                    Stroke(pDrawList, dash, n, false, colour, style.width);
                }
            }
            if (style.cross)
            {
                glm::vec2 a, b, c2, d;
                const glm::vec3 o = ring.centre;
                // The X joins opposite corners ±CrossHalf around the centre. It is drawn only when
                // all four corners project, 1 px wider than the ring.
                if (WorldToScreen(camera, o + glm::vec3(-CrossHalf, 0.0f, -CrossHalf), display, a) &&
                    WorldToScreen(camera, o + glm::vec3(CrossHalf, 0.0f, CrossHalf), display, b) &&
                    WorldToScreen(camera, o + glm::vec3(-CrossHalf, 0.0f, CrossHalf), display, c2) &&
                    WorldToScreen(camera, o + glm::vec3(CrossHalf, 0.0f, -CrossHalf), display, d))
                {
                    const ImVec2 one[2] = {ImVec2(a.x, a.y), ImVec2(b.x, b.y)};
                    const ImVec2 two[2] = {ImVec2(c2.x, c2.y), ImVec2(d.x, d.y)};
                    Stroke(pDrawList, one, 2, false, colour, style.width + 1.0f);
                    Stroke(pDrawList, two, 2, false, colour, style.width + 1.0f);
                }
            }
        }
    }
}
