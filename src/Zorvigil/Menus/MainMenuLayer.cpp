#include "MainMenuLayer.h"

#include "Engine/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Window.h"
#include "MenuWindow.h"
#include "Zorvigil/Layers/LayerState.h"

#include "TitleText.h"

#include <cmath>

namespace Zorva
{
    namespace
    {
        constexpr float MenuWidth = 310.0f;
        // Five button rows of 80 pixels and the item spacing: the title keeps its room above
        // on an 800 x 600 display.
        constexpr float MenuHeight = 423.0f;
        constexpr const char* Title = "ZORVIGIL";
        constexpr const char* Subtitle = "Guard the core. Hold the portals.";
        constexpr unsigned int SubtitlePlateColour = 0xC0140A0A; // dark blue-black, 75 % opaque
    }

    MainMenuLayer::MainMenuLayer(LayerState* pLayerState, Application* pApplication, const Resources* pResources)
        : m_pLayerState(pLayerState), m_pApplication(pApplication), m_pResources(pResources)
    {
    }

    void MainMenuLayer::Enter(const LayerSwitch&)
    {
        Log(nullptr, "Switched to MainMenuLayer");
        EnableMenuNavigation();
    }

    void MainMenuLayer::DrawTitle()
    {
        // Between the top of the display and the menu, as large as fits there.
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        const float menuTop = (display.y - MenuHeight) / 2.0f;
        const float lineHeight = ImGui::GetTextLineHeight();
        const float room = menuTop - 2.0f * lineHeight;
        float cell = std::floor(std::fmin(room / 10.0f, display.x * 0.7f / BlockTitleWidth(Title)));
        if (cell < 3.0f)
            return; // no room above the menu
        cell = std::fmin(cell, 16.0f);
        ImDrawList* pDrawList = ImGui::GetBackgroundDrawList();
        const float titleHeight = 7.0f * cell;
        const float top = std::floor((menuTop - titleHeight - 2.0f * lineHeight) / 2.0f);
        DrawBlockTitle(pDrawList, Title, display.x / 2.0f, top, cell);
        const ImVec2 size = ImGui::CalcTextSize(Subtitle);
        const ImVec2 at(std::floor((display.x - size.x) / 2.0f), top + titleHeight + lineHeight);
        // A dark plate behind the line: a bright portal turning behind thin text would wash it out.
        const float pad = std::floor(lineHeight * 0.4f);
        pDrawList->AddRectFilled(ImVec2(at.x - 2.0f * pad, at.y - pad), ImVec2(at.x + size.x + 2.0f * pad, at.y + size.y + pad),
                                 SubtitlePlateColour, pad);
        pDrawList->AddText(ImVec2(at.x + 1.0f, at.y + 1.0f), IM_COL32(0, 0, 0, 255), Subtitle);
        pDrawList->AddText(at, IM_COL32(220, 230, 255, 255), Subtitle);
    }

    void MainMenuLayer::RenderBackdrop(float dt)
    {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        if (m_pResources != nullptr && m_pApplication != nullptr && m_pApplication->GetGraphicsEngine() != nullptr)
            m_backdrop.Render(m_pApplication->GetGraphicsEngine(), *m_pResources, dt, display.x, display.y);
    }

    void MainMenuLayer::Render(float dt)
    {
        RenderBackdrop(dt);
        DrawTitle();

        const ImVec2 buttonSize(300.0f, 80.0f);
        BeginMenuWindow("MainMenu", MenuWidth, MenuHeight);
        if (ImGui::Button("Start Game", buttonSize))
            m_pLayerState->SetState(GameSettings);
        if (ImGui::Button("Replays", buttonSize))
            m_pLayerState->SetState(ReplayList);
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
