#include "SpeedControl.h"

#include "HudLayout.h"

#include "Zorvigil/Controls/ControlInput.h"
#include "Zorvigil/Match/StepPacer.h"
#include "Zorvigil/Ui/MenuWindow.h"

#include <cstdio>

#include <imgui.h>

namespace Zorva
{
    void SpeedControl::Draw(StepPacer& pacer, const Controls& controls, bool gamepadMode)
    {
        // Top right, in a window of its own: the in-game menu keeps its layout.
        ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x, 0.0f), 0, ImVec2(1.0f, 0.0f));
        ImGui::Begin("Game speed", nullptr, MenuWindowFlags);
        char text[32];
        const int speed = pacer.GetSpeed();
        std::snprintf(text, sizeof text, "Speed x%i", speed);
        const Binding& binding = controls.Get(ControlAction::Speed);
        char label[64];
        ControlInput::PadLabel(label, sizeof label, text, binding.pad, gamepadMode, "speed");
        if (ImGui::Button(label, ImVec2(ControlInput::FittedWidth(label, Scaled(SpeedButtonWidth)), 0.0f)))
            pacer.CycleSpeed();
        ControlInput::HotkeyTooltip(binding);
        // Below the speed asked for, the machine cannot keep up: show what it reaches.
        if (speed > 1 && pacer.GetReachedSpeed() < 0.95f * static_cast<float>(speed))
            ImGui::Text("reached x%0.1f", pacer.GetReachedSpeed());
        m_box = HudBox::Of(glm::vec2(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y),
                           glm::vec2(ImGui::GetWindowSize().x, ImGui::GetWindowSize().y));
        ImGui::End();
    }
}
