#pragma once

#include "Zorvigil/Entities/GridCell.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Zorva
{
    struct Camera;

    // Ray against plane. t is written only when the ray direction has a component of more
    // than 1e-6 along the normal; true when t >= 0 then.
    bool IntersectRayPlane(const glm::vec3& normal, const glm::vec3& planePoint, const glm::vec3& rayPos,
                           const glm::vec3& rayDir, float& t);

    // The ground point (y = 0) under a screen pixel, for a camera whose matrices are current.
    // A pixel that shows sky gives the point under the camera itself. False, with nothing
    // written, when there is no display or the ray cannot be built (mouse off the window).
    bool PickGroundPoint(const Camera& camera, glm::vec2 mouse, glm::vec2 display, glm::vec3& point);

    // The pixel where a world point is drawn; false when it lies behind the camera.
    bool WorldToScreen(const Camera& camera, const glm::vec3& point, glm::vec2 display, glm::vec2& pixel);
}
