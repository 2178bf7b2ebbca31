#include "PauseLayer.h"

#include "MenuWindow.h"
#include "Zorvigil/Layers/ControlInput.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Engine/Core/Log.h"

namespace Zorva
{
    PauseLayer::PauseLayer(LayerState* pLayerState) : m_pLayerState(pLayerState) {}

    void PauseLayer::Enter(const LayerSwitch&)
    {
        Log(nullptr, "Switched to PauseLayer");
        EnableMenuNavigation();
    }

    void PauseLayer::Update(float)
    {
        // The press only, never the key's repeat: a held Escape would flip between pause and play.
        static const Controls s_defaults;
        const Controls& controls = m_pControls ? *m_pControls : s_defaults;
        if (ControlInput::Pressed(controls, ControlAction::Pause) || BackPressed())
            m_pLayerState->SetState(Game);
    }

    void PauseLayer::Render(float)
    {
        // The frozen match shows behind, dimmed.
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0.0f, 0.0f), display, PauseDimColour);
        const ImVec2 buttonSize(300.0f, 100.0f);
        BeginMenuWindow("PauseMenu", 310.0f, 215.0f);
        if (ImGui::Button("Continue", buttonSize))
            m_pLayerState->SetState(Game);
        if (ImGui::Button("Quit", buttonSize))
            m_pLayerState->SetState(MainMenu);
        ImGui::End();
    }
}
