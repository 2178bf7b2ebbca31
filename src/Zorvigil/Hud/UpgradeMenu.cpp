/*
 * Draws the selected tower's menu and turns its buttons into player commands. Selection changes
 * are found by comparing the shop's selected cell with the one remembered. A change fixes the
 * window's corner at that moment and, in gamepad mode, asks for the focus. The body shows the
 * tower's stats as bars with the next level's gain, then the sell, upgrade and target buttons.
 * Commands go to the sink and are not applied here. Because of that, the tower read this frame
 * stays the one drawn. A clip rectangle is pushed over the content, and every way out of Draw pops
 * it before ending the window.
 */
#include "UpgradeMenu.h"

#include "HudLayout.h"
#include "HudWidgets.h"

#include "Zorvigil/Controls/ControlInput.h"
#include "Zorvigil/Match/Match.h"
#include "Zorvigil/Ui/MenuWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

namespace Zorva
{
    using namespace HudWidgets;

    // Reads the shop's selected tower with no check of its own, and reads coins from the world to
    // decide whether upgrading is offered.
    void UpgradeMenu::Draw(const HudView& view, CommandSink& sink, const Controls& controls)
    {
        GameWorld& world = view.match.GetWorld();
        const TowerShop& shop = view.match.GetShop();

        // The menu opens at the bottom left of the display as it was when the tower was selected.
        if (m_cell != shop.GetSelectedTowerCell())
        {
            // Reset sets m_cell to {0,0}, so a tower at any other cell then counts as newly
            // selected and the menu reopens at the display's bottom.
            m_cell = shop.GetSelectedTowerCell();
            m_pos = glm::vec2(0.0f, ImGui::GetIO().DisplaySize.y);
            // SetNextWindowFocus acts only when the window begins, so this flag waits until the
            // window reports the focus before it shows it.
            m_showFocus = view.gamepadMode;
            if (view.gamepadMode)
                ImGui::SetNextWindowFocus();
        }
        const glm::vec2 menuPos = m_pos;
        // Its bottom left corner there, whatever height the interface scale gives it.
        BeginHudWindow("Tower Upgrade Menu", ImVec2(menuPos.x, menuPos.y), ImVec2(0.0f, 1.0f));
        // Once the window has the focus it got on opening, the pad player sees where it is.
        if (m_showFocus && ImGui::IsWindowFocused())
        {
            ShowNavigationFocus();
            // Shown once per selection; clearing the flag stops it repeating every frame.
            m_showFocus = false;
        }
        ImDrawList* pDrawList = ImGui::GetWindowDrawList();
        const ImVec2 canvasPos = ImGui::GetCursorScreenPos();
        const ImVec2 canvasSize = ImGui::GetContentRegionAvail();
        // Pushed once here, so the early returns for close and sell each pop it themselves before
        // End.
        pDrawList->PushClipRect(canvasPos, ImVec2(canvasPos.x + canvasSize.x, canvasPos.y + canvasSize.y), true);

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(UpgradeMenuHeading);
        ImGui::SameLine(0.0f, -1.0f);
        if (ImGui::Button("X", Scaled(18.0f, 0.0f)))
        {
            // Deselect is only queued; the rest of the menu is skipped this frame.
            sink.Submit(PlayerCommand{PlayerCommand::Type::Deselect});
            pDrawList->PopClipRect();
            ImGui::End();
            return;
        }
        MenuSeparator();

        const Tower& tower = shop.GetSelectedTower();
        // Buffers hold whatever a float prints with these formats (up to 39 digits each).
        char text[64];
        std::snprintf(text, sizeof text, "%s Tower (Level %i)", KindName(tower.kind), tower.level);
        ImGui::TextUnformatted(text);

        // Levels outside 1 to 3 get no stat bars and go straight to the buttons.
        if (tower.level >= 1 && tower.level <= 3)
        {
            // The bar shows the next level; at level 3 the level in force.
            const TowerStats& now = tower.stats[0];
            // Level 1 reads stats[1] as the next level and level 2 reads stats[2]; at level 3 both
            // sides are stats[0], so the bars show the same values.
            const TowerStats& next = tower.level == 3 ? tower.stats[0] : tower.stats[tower.level];
            // Row i of both arrays pairs with StatRows[i]'s label and scale.
            const float nowValues[StatRowCount] = {now.damage, now.range, FireRate(now)};
            const float nextValues[StatRowCount] = {next.damage, next.range, FireRate(next)};
            BarBox bars[StatRowCount];
            for (int row = 0; row < StatRowCount; ++row)
                bars[row] = StatBar(StatRows[row].label, nextValues[row] / StatRows[row].scale,
                                    Scaled(UpgradeBarWidth, 0.0f));

            // The gain, from the value in force to the next one, in green over each bar.
            if (tower.level < 3)
            {
                for (int row = 0; row < StatRowCount; ++row)
                {
                    const float width = bars[row].max.x - bars[row].min.x;
                    // With a bar 200 wide, scale 100, now 40 and next 55, the strip runs from
                    // min.x + 80 to min.x + 110, drawn after the bars so it lies over their fill.
                    const float from = bars[row].min.x + width * nowValues[row] / StatRows[row].scale;
                    const float to = bars[row].min.x + width * nextValues[row] / StatRows[row].scale;
                    pDrawList->AddRectFilled(ImVec2(from, bars[row].min.y), ImVec2(to, bars[row].max.y), GainColour);
                }
            }

            for (int row = 0; row < StatRowCount; ++row)
            {
                char overlay[96];
                if (tower.level == 3)
                    std::snprintf(overlay, sizeof overlay, "%0.0f", nowValues[row]);
                else
                    std::snprintf(overlay, sizeof overlay, "%0.0f->%0.0f", nowValues[row], nextValues[row]);
                // The figures are drawn after the gain strips so they stay on top.
                BarOverlay(bars[row], nextValues[row] / StatRows[row].scale, overlay);
            }
        }

        MenuSeparator();
        ImGui::PushID(1);
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.5f, 0.0f, 0.0f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.0f, 0.0f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.7f, 0.0f, 0.0f, 1.0f));
        const Binding sellBinding = controls.Get(ControlAction::Sell);
        char sellLabel[64];
        ControlInput::PadLabel(sellLabel, sizeof sellLabel, "Sell Tower", sellBinding.pad, view.gamepadMode, "sell");
        const bool sell = ImGui::Button(sellLabel, Scaled(UpgradeButtonWidth, 0.0f));
        ControlInput::HotkeyTooltip(sellBinding);
        // Three pops for the three colours pushed above, and the ID is popped, before the sell
        // result is acted on, so both stacks are balanced on return.
        ImGui::PopStyleColor(3);
        ImGui::PopID();
        if (sell)
        {
            // The command names the cell, not the tower.
            sink.Submit(PlayerCommand{PlayerCommand::Type::Sell, 0, shop.GetSelectedTowerCell()});
            pDrawList->PopClipRect();
            ImGui::End();
            return;
        }

        if (tower.level < 3)
        {
            const float price = shop.GetUpgradePrice();
            char text[64];
            std::snprintf(text, sizeof text, "Upgrade Tower (%0.0f Coins)", price);
            const Binding upgradeBinding = controls.Get(ControlAction::Upgrade);
            char buttonText[96];
            ControlInput::PadLabel(buttonText, sizeof buttonText, text, upgradeBinding.pad, view.gamepadMode,
                                   "upgrade");
            // Too few coins: a greyed button whose press submits nothing and which has no hotkey
            // tooltip.
            if (world.coins >= price)
            {
                const bool upgrade = ImGui::Button(buttonText, Scaled(UpgradeButtonWidth, 0.0f));
                ControlInput::HotkeyTooltip(upgradeBinding);
                if (upgrade)
                    sink.Submit(PlayerCommand{PlayerCommand::Type::Upgrade, 0, shop.GetSelectedTowerCell()});
            }
            else
            {
                PushGreyedStyle();
                ImGui::Button(buttonText, Scaled(UpgradeButtonWidth, 0.0f));
                PopGreyedStyle();
            }
        }
        else
        {
            PushGreyedStyle();
            ImGui::Button("Tower is already max level", Scaled(UpgradeButtonWidth, 0.0f));
            PopGreyedStyle();
        }

        // Each press steps to the next priority, as the bound key and button do.
        char targetText[64];
        // The label shows the current priority; the command carries the next one, so each press
        // advances one step.
        std::snprintf(targetText, sizeof targetText, "Target: %s", TargetPriorityOf(tower.targetPriority).label);
        const Binding targetBinding = controls.Get(ControlAction::TargetPriority);
        char targetLabel[96];
        ControlInput::PadLabel(targetLabel, sizeof targetLabel, targetText, targetBinding.pad, view.gamepadMode,
                               "target");
        const bool target = ImGui::Button(targetLabel, Scaled(UpgradeButtonWidth, 0.0f));
        ControlInput::HotkeyTooltip(targetBinding);
        if (target)
            sink.Submit(PlayerCommand{PlayerCommand::Type::Target, 0, shop.GetSelectedTowerCell(), false,
                                      NextTargetPriority(tower.targetPriority)});

        pDrawList->PopClipRect();
        ImGui::End();
    }
}
