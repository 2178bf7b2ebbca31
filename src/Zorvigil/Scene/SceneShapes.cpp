/*
 * Draws marks as copies of the cube mesh submitted with one camera's view and projection. Box is
 * the single place that submits. GroundBar flattens its ends onto the ground and turns and
 * stretches a box between them. GroundRing splits a circle into chords and draws each as a
 * GroundBar.
 */
#include "SceneShapes.h"

#include "Zorvigil/Entities/Camera.h"

#include "Engine/Graphics/GraphicsEngine.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace Zorva
{
    SceneCanvas SceneCanvas::For(GraphicsEngine* pGraphics, const Camera& camera)
    {
        return SceneCanvas{pGraphics, camera.view, camera.projection};
    }

    void SceneCanvas::Box(const glm::mat4& model, const glm::vec4& colour) const
    {
        RenderCommand command;
        command.meshId = pGraphics->GetPrimitiveMeshId(Primitive::Cube);
        command.model = model;
        command.view = view;
        command.projection = projection;
        command.color = colour;
        pGraphics->Submit(command);
    }

    void SceneCanvas::Box(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour) const
    {
        Box(glm::scale(glm::translate(glm::mat4(1.0f), centre), half), colour);
    }

    void SceneCanvas::GroundBar(glm::vec3 a, glm::vec3 b, float width, const glm::vec4& colour, float lift) const
    {
        a.y = 0.0f;
        b.y = 0.0f;
        const glm::vec3 d = b - a;
        const float length = std::sqrt(d.x * d.x + d.z * d.z);
        // A bar whose ends share x and z (or a NaN length) has no direction and draws nothing.
        if (!(length > 0.0f))
            return;
        // For d = (1, 0, 0) the yaw is π/2, which turns local +Z onto +X.
        const float yaw = std::atan2(d.x, d.z); // local +Z onto the bar's direction
        glm::mat4 model = glm::translate(glm::mat4(1.0f), (a + b) * 0.5f + glm::vec3(0.0f, lift, 0.0f));
        model = glm::rotate(model, yaw, glm::vec3(0.0f, 1.0f, 0.0f));
        // The cube spans -1 ... 1, so half sizes give a bar exactly width wide, 1 high and length
        // long.
        model = glm::scale(model, glm::vec3(width * 0.5f, 0.5f, length * 0.5f));
        Box(model, colour);
    }

    void SceneCanvas::GroundRing(const glm::vec3& centre, float radius, float width, int segments,
                                 const glm::vec4& colour, float lift) const
    {
        if (segments < 3 || !(radius > 0.0f))
            return;
        const float step = glm::two_pi<float>() / static_cast<float>(segments);
        // Each bar is a little longer than its chord so the corners close.
        const float overlap = 1.0f + 0.5f * width / (radius * step + 1.0f);
        for (int i = 0; i < segments; ++i)
        {
            const float a0 = step * static_cast<float>(i);
            const float a1 = a0 + step;
            const glm::vec3 p0 = centre + glm::vec3(std::cos(a0), 0.0f, std::sin(a0)) * radius;
            const glm::vec3 p1 = centre + glm::vec3(std::cos(a1), 0.0f, std::sin(a1)) * radius;
            const glm::vec3 mid = (p0 + p1) * 0.5f;
            const glm::vec3 half = (p1 - p0) * 0.5f * overlap;
            GroundBar(mid - half, mid + half, width, colour, lift);
        }
    }
}
