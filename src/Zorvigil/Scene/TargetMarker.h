#pragma once

// The mark on the ship a selected tower is shooting: a ring with four ticks pointing in, drawn
// over the scene. Its shape alone tells it from the range rings on the ground.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct ImDrawList;

namespace Zorva
{
    struct Camera;

    struct TargetMarkerShape
    {
        float radius; // pixels
        float tick;   // length of each tick, pixels
    };

    // The marker round a ship `scale` world units across, as seen from the camera: never smaller
    // than a finger's width of screen, so a far or small ship is still marked.
    TargetMarkerShape TargetMarkerFor(const Camera& camera, const glm::vec3& position, float scale, glm::vec2 display);

    // Nothing is drawn when the ship lies behind the camera.
    void DrawTargetMarker(ImDrawList* pDrawList, const Camera& camera, glm::vec2 display, const glm::vec3& position,
                          float scale, float time);
}
