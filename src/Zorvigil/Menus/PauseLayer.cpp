#include "PauseLayer.h"

#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/Controls/ControlInput.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Engine/Core/Log.h"

namespace Zorva
{
    namespace
    {
        constexpr float PauseWidth = 310.0f;
        // Two buttons and the line under "Quit"; then the statistics button when there are figures.
        constexpr float PauseHeight = 235.0f;
        constexpr float StatisticsButtonHeight = 44.0f;
    }

    PauseLayer::PauseLayer(LayerState* pLayerState, const MatchStatistics* pStatistics)
        : Layer(pLayerState), m_pStatistics(pStatistics)
    {
    }

    void PauseLayer::Enter(const LayerSwitch&)
    {
        Log(nullptr, "Switched to PauseLayer");
        EnableMenuNavigation();
        m_charts.ClearSelection();
    }

    void PauseLayer::Update(float)
    {
        // The press only, never the key's repeat: a held Escape would flip between pause and play.
        static const Controls s_defaults;
        const Controls& controls = m_pControls ? *m_pControls : s_defaults;
        if (ControlInput::Pressed(controls, ControlAction::Pause) || BackPressed())
            m_pLayerState->SetState(Game);
    }

    std::optional<GridCell> PauseLayer::HighlightedTower() const
    {
        if (!ShowsCharts())
            return std::nullopt;
        return SelectedTowerCell(*m_pStatistics, m_charts);
    }

    void PauseLayer::Render(float)
    {
        // The frozen match shows behind, dimmed.
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0.0f, 0.0f), display, PauseDimColour);
        // With the charts open on the left, the menu moves to the right edge so that the middle
        // of the map, where the selected tower is marked, stays in view.
        float left = 0.0f;
        if (ShowsCharts())
        {
            DrawMatchChartsWindow(*m_pStatistics, m_charts);
            left = display.x - Scaled(PauseWidth) - MatchChartsPanel::Margin;
        }
        const ImVec2 buttonSize = Scaled(300.0f, 100.0f);
        BeginMenuWindow("PauseMenu", PauseWidth,
                        PauseHeight + (m_pStatistics != nullptr ? StatisticsButtonHeight : 0.0f), left);
        if (ImGui::Button("Continue", buttonSize))
            m_pLayerState->SetState(Game);
        if (ImGui::Button("Quit", buttonSize))
            m_pLayerState->SetState(MainMenu);
        // The label alone does not say where "Quit" goes: to the main menu, the match kept for "Continue".
        if (ImGui::IsItemHovered() || ImGui::IsItemFocused())
            ImGui::SetTooltip("%s", QuitTooltip);
        ImGui::TextColored(ImVec4(0.8f, 0.85f, 0.95f, 1.0f), "%s", QuitTooltip);
        if (m_pStatistics != nullptr &&
            ImGui::Button(m_showCharts ? "Hide statistics###Statistics" : "Statistics###Statistics",
                          Scaled(300.0f, 40.0f)))
            m_showCharts = !m_showCharts;
        ImGui::End();
    }
}
