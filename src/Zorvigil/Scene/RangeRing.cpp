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
        const glm::vec4 PlacingColour(0.55f, 0.95f, 1.1f, 1.0f);
        const glm::vec4 BlockedColour(1.2f, 0.25f, 0.2f, 1.0f);
        const glm::vec4 CurrentColour(0.35f, 1.1f, 0.55f, 1.0f);
        const glm::vec4 NextLevelColour(1.2f, 0.9f, 0.25f, 1.0f);
    }

    float TowerRange(int kind, int level)
    {
        const TowerKindInfo* pInfo = FindTowerKind(kind);
        if (pInfo == nullptr || level < 1 || level > 3)
            return 0.0f;
        return pInfo->levels[level - 1].range;
    }

    RangeRings RangeRingsFor(int placingKind, GridCell hoveredCell, bool placementBlocked, bool hasSelection,
                             const Tower& selected)
    {
        RangeRings out;
        if (placingKind != TowerKind::None)
        {
            const float radius = TowerRange(placingKind, 1);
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

    glm::vec3 RangeRingPoint(const RangeRing& ring, int i)
    {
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
            const glm::vec4 c = glm::min(ring.colour, glm::vec4(1.0f));
            const float width = ring.role == RangeRing::NextLevel ? 2.0f : 2.5f;
            pDrawList->AddPolyline(points, RangeRingPoints, IM_COL32(0, 0, 0, 120), ImDrawFlags_Closed, width + 2.0f);
            pDrawList->AddPolyline(points, RangeRingPoints,
                                   ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, 0.9f * pulse)),
                                   ImDrawFlags_Closed, width);
        }
    }
}
