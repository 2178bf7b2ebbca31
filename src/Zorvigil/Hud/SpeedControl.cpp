#include "SpeedControl.h"

#include "HudLayout.h"

#include "Zorvigil/Layers/InputKeys.h"
#include "Zorvigil/Match/StepPacer.h"
#include "Zorvigil/Menus/MenuWindow.h"

#include <cstdio>

#include <imgui.h>

namespace Zorva
{
    void SpeedControl::UpdateKey(StepPacer& pacer)
    {
        const bool down = ImGui::GetIO().KeysDown[InputKeys::FastForward];
        if (down && !m_keyLatch)
            pacer.CycleSpeed();
        m_keyLatch = down;
    }

    void SpeedControl::Draw(StepPacer& pacer)
    {
        // Top right, in a window of its own: the in-game menu keeps its layout.
        ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x, 0.0f), 0, ImVec2(1.0f, 0.0f));
        ImGui::Begin("Game speed", nullptr, MenuWindowFlags);
        char label[32];
        const int speed = pacer.GetSpeed();
        std::snprintf(label, sizeof label, "Speed x%i", speed);
        if (ImGui::Button(label, ImVec2(SpeedButtonWidth, 0.0f)))
            pacer.CycleSpeed();
        // Below the speed asked for, the machine cannot keep up: show what it reaches.
        if (speed > 1 && pacer.GetReachedSpeed() < 0.95f * static_cast<float>(speed))
            ImGui::Text("reached x%0.1f", pacer.GetReachedSpeed());
        m_box = HudBox::Of(glm::vec2(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y),
                           glm::vec2(ImGui::GetWindowSize().x, ImGui::GetWindowSize().y));
        ImGui::End();
    }
}
