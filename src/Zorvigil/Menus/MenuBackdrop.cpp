/*
 * Draws a looping menu background scene from fixed seeds, so the asteroid and ship layout is the
 * same on every start. The constructor places the rocks and ships once; each Render advances a
 * single clock, moves the camera along its orbit, and derives every rock's spin and every ship's
 * place from that clock alone. Meshes go out as render commands, while stars and glows go through
 * a SceneCanvas built from the camera after it has moved this frame.
 */
#include "MenuBackdrop.h"

#include "Zorvigil/Entities/MapGrid.h"
#include "Zorvigil/Scene/SceneShapes.h"
#include "Zorvigil/Scene/VisualRandom.h"

#include "Zorvigil/Entities/Resources.h"

#include "Engine/Graphics/GraphicsEngine.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace Zorva
{
    namespace
    {
        // The camera circles the core at this radius and height, aimed at LookAt just off the
        // centre.
        constexpr float OrbitRadius = 1500.0f;
        constexpr float OrbitHeight = 1500.0f;
        const glm::vec3 LookAt(0.0f, 0.0f, -250.0f);
        const glm::vec3 PortalGlowColour(0.85f, 0.3f, 1.05f);
        const glm::vec3 CoreGlowColour(0.3f, 0.85f, 1.1f);
    }

    MenuBackdrop::MenuBackdrop() : m_backdrop(0x51A7F00Du)
    {
        VisualRandom random(0x0DDBA11u);
        // Rocks are placed in a ring 350 to 1700 from the core, between -60 and 120 in height,
        // each with its own tilted spin axis.
        for (Rock& rock : m_rocks)
        {
            const float angle = random.Range(0.0f, glm::two_pi<float>());
            const float distance = random.Range(350.0f, 1700.0f);
            rock.position = glm::vec3(std::cos(angle) * distance, random.Range(-60.0f, 120.0f), std::sin(angle) * distance);
            rock.axis = glm::normalize(glm::vec3(random.Range(-1.0f, 1.0f), 1.0f, random.Range(-1.0f, 1.0f)));
            rock.scale = random.Range(45.0f, 95.0f);
            rock.spin = random.Range(-0.3f, 0.3f);
        }
        for (Flyer& flyer : m_flyers)
        {
            flyer.radius = random.Range(300.0f, 1300.0f);
            flyer.height = random.Range(120.0f, 320.0f);
            // Speed is a magnitude of 0.08 to 0.22 with a random sign, so ships circle both ways
            // and never stand still.
            flyer.speed = random.Range(0.08f, 0.22f) * (random.Next() < 0.5f ? -1.0f : 1.0f);
            flyer.phase = random.Range(0.0f, glm::two_pi<float>());
            // Kind 0 to 2 picks the mesh in shipMeshes in Render.
            flyer.kind = static_cast<int>(random.NextBits() % 3);
        }
    }

    void MenuBackdrop::UpdateCamera(float displayWidth, float displayHeight)
    {
        // One full turn every OrbitSeconds. Example: at m_time 60 the angle is a quarter turn,
        // putting the camera at (1500, 1500, 0).
        const float angle = glm::two_pi<float>() * m_time / OrbitSeconds;
        m_camera.transform.position = glm::vec3(std::sin(angle) * OrbitRadius, OrbitHeight, std::cos(angle) * OrbitRadius);
        const glm::vec3 forward = glm::normalize(LookAt - m_camera.transform.position);
        m_camera.view = glm::lookAtRH(m_camera.transform.position, LookAt, glm::vec3(0.0f, 1.0f, 0.0f));
        // The transform's rotation is kept in step with the view matrix for code that reads the
        // camera through GetCamera.
        m_camera.transform.rotation = glm::quatLookAtRH(forward, glm::vec3(0.0f, 1.0f, 0.0f));
        // A zero height (a minimised window) falls back to a square aspect instead of dividing by
        // zero.
        const float aspect = displayHeight > 0.0f ? displayWidth / displayHeight : 1.0f;
        m_camera.projection = glm::perspectiveRH_NO(glm::radians(m_camera.fieldOfView), aspect, 1.0f, 10000.0f);
    }

    void MenuBackdrop::Render(GraphicsEngine* pGraphics, const Resources& resources, float dt, float displayWidth,
                              float displayHeight)
    {
        // A long pause (loading, a dragged window) must not make the view jump.
        m_time += dt < 0.25f ? dt : 0.25f;
        UpdateCamera(displayWidth, displayHeight);
        // Built after UpdateCamera so stars and glows use this frame's view.
        const SceneCanvas canvas = SceneCanvas::For(pGraphics, m_camera);

        RenderCommand command;
        command.view = m_camera.view;
        command.projection = m_camera.projection;
        // One command is reused: view and projection are set once, and each draw changes only the
        // mesh and model matrix.
        auto draw = [&](uint32_t mesh, const glm::mat4& model) {
            command.meshId = mesh;
            command.model = model;
            pGraphics->Submit(command);
        };

        m_backdrop.DrawStars(canvas, m_camera, m_time);

        draw(resources.hangarModel, glm::scale(glm::mat4(1.0f), glm::vec3(50.0f)));
        SceneBackdrop::DrawGlow(canvas, glm::vec3(0.0f), 62.0f, CoreGlowColour, m_time + 1.0f);
        for (int bit = 0; bit < PortalPlaceCount; ++bit)
        {
            const glm::vec3 place = PortalPlace(bit);
            draw(resources.gateModel, glm::scale(glm::translate(glm::mat4(1.0f), place), glm::vec3(200.0f)));
            SceneBackdrop::DrawGlow(canvas, place, 150.0f, PortalGlowColour, m_time);
        }

        for (const Rock& rock : m_rocks)
        {
            glm::mat4 model = glm::translate(glm::mat4(1.0f), rock.position);
            // The spin angle grows with time without bound; the rotation repeats, so only its
            // period shows.
            model = glm::rotate(model, rock.spin * m_time, rock.axis);
            draw(resources.meteorModel, glm::scale(model, glm::vec3(rock.scale)));
        }

        const uint32_t shipMeshes[3] = {resources.speederBModel, resources.cargoAModel, resources.speederAModel};
        for (const Flyer& flyer : m_flyers)
        {
            // A negative speed makes the angle fall, so that ship circles the other way.
            const float a = flyer.phase + flyer.speed * m_time;
            const glm::vec3 position(std::cos(a) * flyer.radius, flyer.height, std::sin(a) * flyer.radius);
            // Along the circle: the derivative of the position, in the direction of travel.
            const glm::vec3 heading = glm::normalize(glm::vec3(-std::sin(a), 0.0f, std::cos(a)) * flyer.speed);
            glm::mat4 model = glm::translate(glm::mat4(1.0f), position);
            model = model * glm::mat4_cast(glm::quatLookAtRH(-heading, glm::vec3(0.0f, 1.0f, 0.0f)));
            // Kind 1 (the cargo mesh) is drawn slightly larger than the other two.
            draw(shipMeshes[flyer.kind], glm::scale(model, glm::vec3(flyer.kind == 1 ? 12.0f : 10.0f)));
        }
    }
}
