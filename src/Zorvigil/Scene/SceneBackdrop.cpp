/*
 * Draws the scene's backdrop: stars repeated in square tiles below the ground, a fading grid of
 * cell borders around a focus cell, and pulsing rings on the ground. The constructor fills the
 * stars once from a seed, so one seed always gives the same sky. StarPosition moves each star to
 * the tile copy nearest the view, and DrawStars culls by distance and frustum before drawing each
 * star as a box on the SceneCanvas. DrawGrid draws lines on an ImGui draw list, while DrawGlow
 * draws through the SceneCanvas.
 */
#include "SceneBackdrop.h"

#include "Zorvigil/Entities/Camera.h"
#include "Picking.h"
#include "SceneShapes.h"
#include "VisualRandom.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Zorva
{
    namespace
    {
        // Stars beyond this distance would meet the camera's far plane (10000).
        constexpr float StarFarthest = 9600.0f;
        // How far ahead of the camera, over the ground, the middle of what it sees lies.
        constexpr float ViewAhead = 3500.0f;
        // At the game's 45-degree field of view: world units per pixel at distance 1, at 768 px.
        constexpr float UnitsPerPixel = 0.00108f;

        const glm::vec3 GridColour(0.42f, 0.62f, 0.95f);
    }

    SceneBackdrop::SceneBackdrop(uint32_t seed)
    {
        VisualRandom random(seed);
        const glm::vec3 palette[4] = {{1.0f, 1.0f, 1.0f}, {0.72f, 0.82f, 1.0f}, {1.0f, 0.88f, 0.7f}, {0.85f, 0.75f, 1.0f}};
        for (Star& star : m_stars)
        {
            // Stars sit from 1400 to 5200 units below the ground plane, at any position within one
            // tile on x and z.
            star.base = glm::vec3(random.Range(0.0f, StarTile), random.Range(-5200.0f, -1400.0f),
                                  random.Range(0.0f, StarTile));
            // Many faint small stars, a few bright ones.
            const float r = random.Next();
            // Cubing skews sizes small: r = 0.5 gives 1.4 + 0.35 = 1.75, and only r near 1
            // approaches 4.2.
            star.size = 1.4f + 2.8f * r * r * r;
            const float brightness = 0.55f + 0.75f * random.Next();
            // Brightness runs from 0.55 to 1.3, times one of four tints.
            star.colour = palette[random.NextBits() % 4] * brightness;
            star.phase = random.Range(0.0f, 6.2831853f);
        }
    }

    glm::vec3 SceneBackdrop::StarPosition(int i, const Camera& camera) const
    {
        const glm::vec3 forward = camera.transform.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
        glm::vec3 ahead(forward.x, 0.0f, forward.z);
        const float flat = glm::length(ahead);
        // When the camera looks straight down or up, the flat direction vanishes and the centre
        // becomes the camera's own position.
        ahead = flat > 1e-4f ? ahead / flat : glm::vec3(0.0f);
        const glm::vec3 centre = camera.transform.position + ahead * ViewAhead;

        glm::vec3 p = m_stars[i].base;
        // The star shifts by whole tiles to the copy nearest the centre. If the centre lies 2.3
        // tiles past the star on x, rounding gives 2 and the star moves two tiles. This puts every
        // star within half a tile of the centre on each axis.
        p.x += StarTile * std::round((centre.x - p.x) / StarTile);
        p.z += StarTile * std::round((centre.z - p.z) / StarTile);
        return p;
    }

    void SceneBackdrop::DrawStars(const SceneCanvas& canvas, const Camera& camera, float time) const
    {
        const glm::mat4 viewProjection = canvas.projection * canvas.view;
        for (int i = 0; i < StarCount; ++i)
        {
            const Star& star = m_stars[i];
            const glm::vec3 p = StarPosition(i, camera);
            const float distance = glm::length(p - camera.Eye());
            if (distance > StarFarthest)
                continue;
            // Only stars in view cost a draw.
            const glm::vec4 clip = viewProjection * glm::vec4(p, 1.0f);
            // A 2% margin keeps boxes at the edge of the view from popping out before they have
            // left it.
            if (!(clip.w > 0.0f) || std::fabs(clip.x) > clip.w * 1.02f || std::fabs(clip.y) > clip.w * 1.02f)
                continue;
            // The box grows with distance so it stays about star.size pixels across. A size of 2
            // at distance 5000 gives a half side of 0.5·2·5000·0.00108 = 5.4.
            const float half = 0.5f * star.size * distance * UnitsPerPixel;
            // Brightness swings between 0.6 and 1.0, each star at its own rate of 1.3 to about 3.8
            // radians per second and from its own phase.
            const float twinkle = 0.8f + 0.2f * std::sin(time * (1.3f + 0.4f * star.phase) + star.phase);
            canvas.Box(p, glm::vec3(half), glm::vec4(star.colour * twinkle, 1.0f));
        }
    }

    void SceneBackdrop::DrawGrid(ImDrawList* pDrawList, const Camera& camera, glm::vec2 display, GridCell focus)
    {
        const float reach = static_cast<float>(GridRadius) * CellSize;
        const glm::vec3 centre = CellToWorld(focus);
        const float half = CellSize * 0.5f;
        auto segment = [&](glm::vec3 a, glm::vec3 b) {
            // fade is 1 at the focus cell's centre and falls to 0 at reach; segments at or beyond
            // reach are skipped. Alpha is 0.85·fade² + 0.05, so fade 0.5 gives 0.2625.
            const float fade = 1.0f - glm::length((a + b) * 0.5f - centre) / reach;
            glm::vec2 pa, pb;
            if (fade <= 0.0f || !WorldToScreen(camera, a, display, pa) || !WorldToScreen(camera, b, display, pb))
                return;
            const ImU32 colour = ImGui::ColorConvertFloat4ToU32(
                ImVec4(GridColour.r, GridColour.g, GridColour.b, std::min(1.0f, 0.85f * fade * fade + 0.05f)));
            pDrawList->AddLine(ImVec2(pa.x, pa.y), ImVec2(pb.x, pb.y), colour, 1.5f);
        };
        // Lines lie on the cells' borders, halfway between cell centres.
        for (int i = -GridRadius; i <= GridRadius + 1; ++i)
        {
            // i runs from -GridRadius to GridRadius + 1, giving 2·GridRadius + 2 border lines on
            // each axis around the 2·GridRadius + 1 cells about the focus. Each line is split into
            // cell-long segments so each fades and clips on its own.
            const float line = static_cast<float>(focus.x + i) * CellSize - half;
            const float lineZ = static_cast<float>(focus.y + i) * CellSize - half;
            for (int j = -GridRadius; j <= GridRadius; ++j)
            {
                const float along = static_cast<float>(focus.y + j) * CellSize;
                const float alongX = static_cast<float>(focus.x + j) * CellSize;
                segment(glm::vec3(line, 0.0f, along - half), glm::vec3(line, 0.0f, along + half));
                segment(glm::vec3(alongX - half, 0.0f, lineZ), glm::vec3(alongX + half, 0.0f, lineZ));
            }
        }
    }

    void SceneBackdrop::DrawGlow(const SceneCanvas& canvas, const glm::vec3& place, float radius,
                                 const glm::vec3& colour, float time)
    {
        const glm::vec3 ground(place.x, 0.0f, place.z);
        // Out of view costs no draws: the ring is drawn when its centre or a point just outside it
        // on either axis is in view.
        const glm::mat4 viewProjection = canvas.projection * canvas.view;
        // The probes are the centre and four points 1.3 radii out along x and z.
        const glm::vec3 probes[5] = {ground, ground + glm::vec3(1.3f * radius, 0.0f, 0.0f),
                                     ground - glm::vec3(1.3f * radius, 0.0f, 0.0f),
                                     ground + glm::vec3(0.0f, 0.0f, 1.3f * radius),
                                     ground - glm::vec3(0.0f, 0.0f, 1.3f * radius)};
        bool inView = false;
        for (const glm::vec3& probe : probes)
        {
            const glm::vec4 clip = viewProjection * glm::vec4(probe, 1.0f);
            inView = inView || (clip.w > 0.0f && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w);
        }
        if (!inView)
            return;
        // pulse runs from 0 to 1 at 2.2 radians per second, so the inner ring's colour scales from
        // 0.55 to 1.0 and the outer ring's radius from 1.18 to 1.28 times the radius.
        const float pulse = 0.5f + 0.5f * std::sin(time * 2.2f);
        canvas.GroundRing(ground, radius, 0.05f * radius, 24, glm::vec4(colour * (0.55f + 0.45f * pulse), 1.0f));
        // A fainter ring breathing out and in around it.
        canvas.GroundRing(ground, radius * (1.18f + 0.1f * pulse), 0.025f * radius, 18,
                          glm::vec4(colour * 0.35f, 1.0f));
    }
}
