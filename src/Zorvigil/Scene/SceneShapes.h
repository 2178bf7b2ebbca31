#pragma once

// Simple shapes built from the cube mesh (id 0) for marks in the scene: flat bars and rings on
// the ground, small boxes in the air. They go through the render-command queue like every
// model, so the depth buffer puts them behind or in front of the models correctly.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Zorva
{
    class GraphicsEngine;
    struct Camera;

    struct SceneCanvas
    {
        GraphicsEngine* pGraphics;
        glm::mat4 view;
        glm::mat4 projection;

        static SceneCanvas For(GraphicsEngine* pGraphics, const Camera& camera);

        // The cube (-1 ... 1) under `model`, tinted.
        void Box(const glm::mat4& model, const glm::vec4& colour) const;
        // An axis-aligned box: centre and half extents.
        void Box(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour) const;
        // A flat bar lying on the ground plane (y = lift) from a to b (their y is ignored).
        void GroundBar(glm::vec3 a, glm::vec3 b, float width, const glm::vec4& colour, float lift = 1.0f) const;
        // A ring of `segments` bars around centre on the ground plane.
        void GroundRing(const glm::vec3& centre, float radius, float width, int segments, const glm::vec4& colour,
                        float lift = 1.0f) const;
    };
}
