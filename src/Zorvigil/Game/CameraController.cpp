/*
 * Moves, zooms and aims the player's camera once per frame. Held slide keys shift x and z at a
 * fixed speed within the limits. The wheel and the held zoom controls multiply the zoom, and the
 * result is clamped. The view is then rebuilt from a fixed pitch and the projection from the
 * display's aspect. The zoom controls work even when keysMove is off.
 */
#include "CameraController.h"

#include "Zorvigil/Entities/Camera.h"
#include "Zorvigil/Controls/ControlInput.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace Zorva
{
    void CameraController::UpdateCamera(float dt, const Controls& controls, bool keysMove)
    {
        Camera& camera = *m_pCamera;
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
        // Moving is set whenever a direction is held, even if opposite keys or a limit keep the
        // camera still.
        if (left || right || up || down)
            camera.moving = true;
        // At 60 frames a second the step is about 8.3 units.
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

        // A wheel over a window scrolls the window instead.
        const float notches = io.WantCaptureMouse ? 0.0f : io.MouseWheel;
        auto zoomHeld = [&](ControlAction action, int keypadKey) {
            const Binding& binding = controls.Get(action);
            return io.KeysDown[keypadKey] || ControlInput::KeyDown(binding.key) || ControlInput::PadDown(binding.pad);
        };
        const bool zoomIn = zoomHeld(ControlAction::ZoomIn, InputKeys::KeypadAdd);
        const bool zoomOut = zoomHeld(ControlAction::ZoomOut, InputKeys::KeypadSubtract);
        // Each notch up multiplies by 1.15 (two notches: 1.3225), and each notch down divides by
        // it.
        float zoom = camera.zoom * std::pow(ZoomPerNotch, notches);
        if (zoomIn != zoomOut)
            zoom *= std::pow(ZoomPerSecond, zoomIn ? dt : -dt);
        camera.zoom = std::clamp(zoom, MinZoom, MaxZoom);

        camera.transform.rotation = glm::quat(glm::vec3(glm::radians(Pitch), 0.0f, 0.0f));
        // A pitch of -60 turns the -z axis to about (0, -0.87, -0.5), so the camera looks down and
        // towards -z.
        glm::vec3 forward = camera.transform.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
        const glm::vec3 worldUp(0.0f, 1.0f, 0.0f);
        const glm::vec3 eye = camera.Eye();
        camera.view = glm::lookAtRH(eye, eye + forward, worldUp);

        // A zero-height display falls back to aspect 1; 1920 by 1080 gives 1.78.
        float aspect = io.DisplaySize.y != 0.0f ? io.DisplaySize.x / io.DisplaySize.y : 1.0f;
        camera.projection = glm::perspectiveRH_NO(glm::radians(camera.fieldOfView), aspect, NearPlane, FarPlane);
    }
}
