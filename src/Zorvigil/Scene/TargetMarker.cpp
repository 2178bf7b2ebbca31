/*
 * Computes a screen-space ring for a target from how large the ship appears, then draws it on an
 * ImGui draw list. The size comes from projecting the centre and a point one ship-size to the
 * camera's right and measuring the pixel distance. Drawing is done in two passes so a dark, wider
 * outline sits beneath the coloured ring and ticks.
 */
#include "TargetMarker.h"

#include "Picking.h"

#include "Zorvigil/Entities/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include <imgui.h>

namespace Zorva
{
    namespace
    {
        constexpr float MinRadius = 12.0f;
        constexpr float MaxRadius = 60.0f;
        const ImVec4 MarkerColour(1.0f, 0.85f, 0.2f, 1.0f);
        const ImVec4 EdgeColour(0.0f, 0.0f, 0.0f, 0.7f);
    }

    TargetMarkerShape TargetMarkerFor(const Camera& camera, const glm::vec3& position, float scale, glm::vec2 display)
    {
        // The ship's size on screen: its centre and a point one ship-size to the camera's right.
        glm::vec2 centre, edge;
        // Row 0 of the view's rotation is the camera's right axis in world space.
        const glm::vec3 right(camera.view[0][0], camera.view[1][0], camera.view[2][0]);
        float radius = MinRadius;
        if (WorldToScreen(camera, position, display, centre) &&
            WorldToScreen(camera, position + right * scale, display, edge))
        {
            const float size = glm::length(edge - centre);
            if (std::isfinite(size))
                radius = std::clamp(size * 1.2f, MinRadius, MaxRadius);
        }
        return TargetMarkerShape{radius, radius * 0.5f};
    }

    void DrawTargetMarker(ImDrawList* pDrawList, const Camera& camera, glm::vec2 display, const glm::vec3& position,
                          float scale, float time)
    {
        glm::vec2 p;
        if (pDrawList == nullptr || !WorldToScreen(camera, position, display, p))
            return;
        const TargetMarkerShape shape = TargetMarkerFor(camera, position, scale, display);
        // Turns slowly, so it reads as live.
        const float turn = time * 1.5f;
        const ImVec2 c(p.x, p.y);
        // Pass 0 draws the dark outline 4 px wide; pass 1 draws the marker colour 2 px wide on top
        // of it.
        for (int pass = 0; pass < 2; ++pass)
        {
            const ImU32 colour = ImGui::ColorConvertFloat4ToU32(pass == 0 ? EdgeColour : MarkerColour);
            const float width = pass == 0 ? 4.0f : 2.0f;
            pDrawList->AddCircle(c, shape.radius, colour, 32, width);
            for (int i = 0; i < 4; ++i)
            {
                const float a = turn + static_cast<float>(i) * 1.5707963f;
                const ImVec2 dir(std::cos(a), std::sin(a));
                // Each tick is centred on the ring, e.g. radius 36 and tick 18 span 27 to 45 px
                // from the centre.
                const float outer = shape.radius + shape.tick * 0.5f;
                const float inner = shape.radius - shape.tick * 0.5f;
                pDrawList->AddLine(ImVec2(c.x + dir.x * outer, c.y + dir.y * outer),
                                   ImVec2(c.x + dir.x * inner, c.y + dir.y * inner), colour, width);
            }
        }
    }
}
