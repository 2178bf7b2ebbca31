#include "MainMenuLayer.h"

#include "Engine/Application.h"
#include "Engine/Window.h"
#include "MenuWindow.h"
#include "Zorvigil/LayerState.h"

#include <cstdio>

namespace Zorva
{
    MainMenuLayer::MainMenuLayer(LayerState* pLayerState, Application* pApplication)
        : m_pLayerState(pLayerState), m_pApplication(pApplication)
    {
    }

    void MainMenuLayer::Enter()
    {
        std::printf("Switched to MainMenuLayer\n");
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    }

    void MainMenuLayer::Render(float)
    {
        const ImVec2 buttonSize(300.0f, 100.0f);
        // One button row (100 pixels and the item spacing) taller than the three-button menu.
        BeginMenuWindow("MainMenu", 310.0f, 419.0f);
        if (ImGui::Button("Start Game", buttonSize))
            m_pLayerState->SetState(GameSettings);
        if (ImGui::Button("Options", buttonSize))
            m_pLayerState->SetState(Options);
        if (ImGui::Button("Credits", buttonSize))
            m_pLayerState->SetState(Credits);
        // Closing the window ends the frame loop after this frame, then the normal shut-down runs.
        if (ImGui::Button("Quit Game", buttonSize) && m_pApplication && m_pApplication->GetWindow())
            m_pApplication->GetWindow()->RequestClose();
        ImGui::End();
    }
}
