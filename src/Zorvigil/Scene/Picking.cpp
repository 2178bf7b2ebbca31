/*
 * Converts between screen pixels and world space for a camera. PickGroundPoint unprojects a mouse
 * pixel into a ray and meets it with the y = 0 plane through IntersectRayPlane. WorldToScreen
 * projects a world point through projection and view to a pixel.
 */
#include "Picking.h"

#include "Zorvigil/Entities/Camera.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace Zorva
{
    bool IntersectRayPlane(const glm::vec3& normal, const glm::vec3& planePoint, const glm::vec3& rayPos,
                           const glm::vec3& rayDir, float& t)
    {
        float denominator = glm::dot(normal, rayDir);
        if (denominator > 1e-6f)
        {
            glm::vec3 p0l0 = planePoint - rayPos;
            // t is the distance to the plane along rayDir, measured in multiples of rayDir's
            // length.
            t = glm::dot(p0l0, normal) / denominator;
            return t >= 0.0f;
        }
        return false;
    }

    bool PickGroundPoint(const Camera& camera, glm::vec2 mouse, glm::vec2 display, glm::vec3& point)
    {
        if (!(display.x > 0.0f) || !(display.y > 0.0f))
            return false;

        // The pixel becomes normalised device coordinates: x runs from -1 on the left to 1 on the
        // right, and y is flipped because pixel rows grow downward. z of -1 picks the near plane.
        glm::vec4 rayClip(2.0f * mouse.x / display.x - 1.0f, 1.0f - 2.0f * mouse.y / display.y, -1.0f, 1.0f);
        glm::vec4 rayEye = glm::inverse(camera.projection) * rayClip;
        // Eye-space forward is -z, and w = 0 makes it a direction, so the view's translation does
        // not move it.
        rayEye = glm::vec4(rayEye.x, rayEye.y, -1.0f, 0.0f);
        // Reversed: from the ground towards the eye, so a ray that goes down has a positive
        // component along the plane's upward normal.
        glm::vec3 rayDir = glm::normalize(-glm::vec3(glm::inverse(camera.view) * rayEye));
        glm::vec3 rayPos = camera.Eye();

        float t = 0.0f;
        // The return value is ignored. With the reversed direction, a downward view gives a
        // negative t that still steps forward along the view. For example, an eye at y = 100
        // looking straight down gives rayDir (0,1,0) and t = -100, so p is on the ground. A level
        // or upward view leaves t at 0 and p at the eye.
        IntersectRayPlane(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f), rayPos, rayDir, t);
        glm::vec3 p = rayPos + rayDir * t;
        // Nearly level rays land very far away; keep the cell within int range.
        constexpr float Far = 1.0e9f;
        if (!(std::fabs(p.x) < Far) || !(std::fabs(p.z) < Far))
            return false;
        point = p;
        return true;
    }

    bool WorldToScreen(const Camera& camera, const glm::vec3& point, glm::vec2 display, glm::vec2& pixel)
    {
        glm::vec4 clip = camera.projection * camera.view * glm::vec4(point, 1.0f);
        if (!(clip.w > 0.0f))
            return false;
        glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
        // NDC (0, 0) lands at the centre of the display, and (-1, 1) at pixel (0, 0).
        pixel = glm::vec2((ndc.x + 1.0f) * 0.5f * display.x, (1.0f - ndc.y) * 0.5f * display.y);
        return true;
    }
}
