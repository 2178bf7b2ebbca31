#include "CameraController.h"

#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Layers/ControlInput.h"
#include "Zorvigil/Entities/MatchRandom.h"

#include <imgui.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace Zorva
{
    void CameraController::UpdateCamera(float dt, const Controls& controls, bool keysMove)
    {
        Camera& camera = m_pWorld->camera;
        ImGuiIO& io = ImGui::GetIO();
        camera.moving = false;

        auto held = [&](int arrow, ControlAction action) {
            return keysMove && (io.KeysDown[arrow] || ControlInput::KeyDown(controls.Get(action).key));
        };
        bool left = held(InputKeys::Left, ControlAction::CameraLeft);
        bool right = held(InputKeys::Right, ControlAction::CameraRight);
        bool up = held(InputKeys::Up, ControlAction::CameraUp);
        bool down = held(InputKeys::Down, ControlAction::CameraDown);

        // The limits test the position before the step, so it may pass a limit by less than
        // one step and then stop.
        const glm::vec3 cameraPos = camera.transform.position;
        if (left || right || up || down)
            camera.moving = true;
        float step = Speed * dt;
        if (left != right)
        {
            if (left && cameraPos.x > MinX)
                camera.transform.position.x -= step;
            else if (right && cameraPos.x < MaxX)
                camera.transform.position.x += step;
        }
        if (up != down)
        {
            if (up && cameraPos.z > MinZ)
                camera.transform.position.z -= step;
            else if (down && cameraPos.z < MaxZ)
                camera.transform.position.z += step;
        }

        // Each shake step displaces the camera for at least ShakeStepTime, then puts it back.
        if (m_pWorld->shakeCount > 0)
        {
            if (m_pWorld->shakeOffset == glm::vec3(0.0f))
            {
                // Redraw offsets too small to notice; a magnitude too small to ever pass the
                // minimum takes the first draw instead of looping for ever.
                const float m = m_pWorld->shakeMagnitude;
                do
                    m_pWorld->shakeOffset = m_shakeRandom.Range(glm::vec3(-m, 0.0f, -m), glm::vec3(m, 0.0f, m));
                while (!(glm::length(m_pWorld->shakeOffset) > MinShakeOffset) && m * 1.4142135f > MinShakeOffset);
                camera.transform.position += m_pWorld->shakeOffset;
            }
            else
            {
                m_pWorld->shakeTimer += dt;
                if (m_pWorld->shakeTimer >= ShakeStepTime)
                {
                    m_pWorld->shakeTimer = 0.0f;
                    camera.transform.position -= m_pWorld->shakeOffset;
                    m_pWorld->shakeOffset = glm::vec3(0.0f);
                    m_pWorld->shakeCount -= 1;
                }
            }
        }

        camera.transform.rotation = glm::quat(glm::vec3(glm::radians(Pitch), 0.0f, 0.0f));
        glm::vec3 forward = camera.transform.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
        const glm::vec3 worldUp(0.0f, 1.0f, 0.0f);
        camera.view = glm::lookAtRH(camera.transform.position, camera.transform.position + forward, worldUp);

        float aspect = io.DisplaySize.y != 0.0f ? io.DisplaySize.x / io.DisplaySize.y : 1.0f;
        camera.projection = glm::perspectiveRH_NO(glm::radians(camera.fieldOfView), aspect, NearPlane, FarPlane);
    }
}
