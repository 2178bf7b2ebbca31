// The in-game menu: coins, wave and lives, a buy row per tower kind, the figures of the kind
// being placed, and the debug section.

#include "InGameMenu.h"

#include "Zorvigil/Entities/Camera.h"

#include "HudLayout.h"
#include "HudWidgets.h"

#include "Zorvigil/Controls/ControlInput.h"
#include "Zorvigil/Match/Match.h"
#include "Zorvigil/Ui/MenuWindow.h"

#include <cmath>
#include <cstdio>

#include <imgui.h>

namespace Zorva
{
    using namespace HudWidgets;

    // Reads the match's world and shop and changes nothing itself: each buy, place or cancel goes
    // to `sink` as a PlayerCommand. The debug tooltip is a separate window opened before this one,
    // which is pinned at the top of the display at x `m_left`.
    void InGameMenu::Draw(const HudView& view, CommandSink& sink, float dt, const Controls& controls)
    {
        GameWorld& world = view.match.GetWorld();
        const TowerShop& shop = view.match.GetShop();

        // A placing kind of 0 means nothing is being placed; the figures and the cancel button
        // below test for it.
        const int placingKind = shop.GetPlacingKind();
        // The tooltip follows the mouse position, so it is left out in gamepad mode.
        if (view.showDebugInfo && !view.gamepadMode)
            DrawTowerTooltip(view);

        BeginHudWindow("InGame Menu", ImVec2(m_left, 0.0f));
        ImGui::Text("Coins: %0.2f", world.coins);
        ImGui::Text("Wave:  %i", world.wave);
        ImGui::Text("Lives: %i", world.ShownLives());
        // Read-only keeps coins, wave and lives on show but drops every buy row.
        if (!m_readOnly)
        {
            MenuSeparator();
            // One row per kind, skipping None: for kinds 1 to TowerKindCount - 1.
            for (int kind = TowerKind::None + 1; kind < TowerKindCount; ++kind)
                DrawBuyRow(view, sink, kind, controls);
        }

        if (placingKind != 0)
        {
            // Level-1 figures of the kind being placed.
            const PlacingInfo& info = PlacingInfoFor(placingKind);
            // Listed in StatRows order. Fire rate is rounded shots per second, as FireRate gives
            // it: a 0.15 s interval shows as 7.
            const float values[StatRowCount] = {info.damage, info.range, std::roundf(1.0f / info.fireInterval)};
            MenuSeparator();
            ImGui::Text("Info about the %s Tower:", KindName(placingKind));
            for (int row = 0; row < StatRowCount; ++row)
            {
                char overlay[96];
                // A fire rate of 7 on a scale of 10 reads "7/10" and fills the bar to 0.7; a range
                // of 300 reads "300/1000" and fills it to 0.3.
                std::snprintf(overlay, sizeof overlay, "%0.0f/%0.0f", values[row], StatRows[row].scale);
                const float fraction = values[row] / StatRows[row].scale;
                // The bar is drawn empty first, then BarOverlay puts the text beside the fill with
                // a shadow. A (0, 0) size leaves the bar's width to the library.
                BarOverlay(StatBar(StatRows[row].label, fraction, ImVec2(0.0f, 0.0f)), fraction, overlay);
            }
        }

        // In gamepad mode and in read-only mode no cancel button is drawn.
        if (placingKind != 0 && !view.gamepadMode && !m_readOnly)
        {
            MenuSeparator();
            char label[64];
            std::snprintf(label, sizeof label, "Cancel %s Tower", KindName(placingKind));
            if (ImGui::Button(label, ImVec2(Scaled(CancelButtonWidth), 0.0f)))
                sink.Submit(PlayerCommand{PlayerCommand::Type::Cancel});
        }

        if (view.showDebugInfo)
            DrawDebugSection(view, dt);

        // Taken before End, so the position and size are this window's. They are kept so a window
        // placed with PlaceClearOf can stay clear of it.
        m_box = HudBox::Of(glm::vec2(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y),
                           glm::vec2(ImGui::GetWindowSize().x, ImGui::GetWindowSize().y));
        ImGui::End();

    }

    void InGameMenu::DrawBuyRow(const HudView& view, CommandSink& sink, int kind, const Controls& controls)
    {
        GameWorld& world = view.match.GetWorld();
        const TowerShop& shop = view.match.GetShop();

        const float price = shop.GetTowerPrice(kind);
        const int placingKind = shop.GetPlacingKind();
        // With a gamepad, only the row of the kind being placed stays live. For example, while an
        // Archer is being placed, the Canon row is greyed even when the coins would cover it.
        const bool live = world.coins >= price && (!view.gamepadMode || placingKind == 0 || placingKind == kind);
        const TowerKindInfo* pEntry = FindTowerKind(kind);
        // Hotkeys for the two kinds the bindings know; the buy button's id stays its own label.
        const ControlAction action = kind == TowerKind::Archer ? ControlAction::BuyArcher : ControlAction::BuyCanon;
        // Only Archer and Canon have bindings. Any other kind gets an empty Binding, whatever
        // `action` picked.
        const Binding binding = kind == TowerKind::Archer || kind == TowerKind::Canon ? controls.Get(action) : Binding{};
        char label[96];
        // The label is built from the kind's buy label and its pad binding in gamepad mode. An
        // unknown kind gets empty text.
        ControlInput::PadLabel(label, sizeof label, pEntry ? pEntry->buyLabel : "", binding.pad, view.gamepadMode,
                               pEntry ? pEntry->buyLabel : "");
        const float width = ControlInput::FittedWidth(label, Scaled(BuyButtonWidth));

        if (live)
        {
            const bool pressed = ImGui::Button(label, ImVec2(width, 0.0f));
            // Called between the button and the price text.
            ControlInput::HotkeyTooltip(binding);
            if (pressed)
            {
                // With a gamepad the buy button of the kind being placed builds it.
                if (placingKind == kind && view.gamepadMode)
                    sink.Submit(PlayerCommand{PlayerCommand::Type::Place, kind, view.hoveredCell, view.keepPlacing});
                else
                    sink.Submit(PlayerCommand{PlayerCommand::Type::Buy, kind});
            }
            ImGui::SameLine(0.0f, -1.0f);
            ImGui::Text("Costs: %0.0f", price);
            return;
        }

        // The greyed style also pushes its own id, so this button stays apart from a live one with
        // the same label.
        PushGreyedStyle();
        // A greyed button buys nothing. In gamepad mode, while a kind is being placed, pressing it
        // places that kind, not this row's. Pressing the greyed Archer row while a Canon is being
        // placed builds a Canon at the hovered cell.
        if (ImGui::Button(label, ImVec2(width, 0.0f)) && view.gamepadMode && placingKind != 0)
            sink.Submit(PlayerCommand{PlayerCommand::Type::Place, placingKind, view.hoveredCell, view.keepPlacing});
        ImGui::SameLine(0.0f, -1.0f);
        ImGui::Text("Costs: %0.0f", price);
        PopGreyedStyle();
    }

    void InGameMenu::DrawTowerTooltip(const HudView& view)
    {
        GameWorld& world = view.match.GetWorld();

        const ImGuiIO& io = ImGui::GetIO();
        // A window is opened for each tower on the hovered cell, offset 5 scaled pixels from the
        // pointer.
        for (Handle<Tower> tower : world.towers)
        {
            if (tower->gridCell != view.hoveredCell)
                continue;
            BeginHudWindow("Debug info Tower", ImVec2(io.MousePos.x + Scaled(5.0f), io.MousePos.y + Scaled(5.0f)));
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Cooldown:");
            ImGui::SameLine(0.0f, -1.0f);
            const TowerStats& stats = tower->stats[0];
            // The cooldown fraction uses the first stats entry. It reads 0 when the interval is 0,
            // so nothing divides by zero.
            const float fraction = stats.fireInterval > 0.0f ? stats.cooldown / stats.fireInterval : 0.0f;
            ImGui::ProgressBar(fraction, ImVec2(0.0f, 0.0f), "");
            ImGui::Text("X: %i", tower->gridCell.x);
            ImGui::Text("Y: %i", tower->gridCell.y);
            ImGui::End();
        }
    }

    void InGameMenu::DrawDebugSection(const HudView& view, float dt)
    {
        GameWorld& world = view.match.GetWorld();

        const ImGuiIO& io = ImGui::GetIO();
        MenuSeparator();

        // Counts only while the section is shown.
        m_fpsFrames += 1;
        m_fpsTimer += dt;
        // Every full second of summed dt, that second's frame count becomes the shown FPS.
        // Subtracting 1 keeps the remainder: 63 frames of 0.016 s sum to 1.008, so FPS shows 63
        // and 0.008 carries over.
        if (m_fpsTimer >= 1.0f)
        {
            m_fpsTimer -= 1.0f;
            m_fps = static_cast<float>(m_fpsFrames);
            m_fpsFrames = 0;
        }

        // Only ships the portals have yet to spawn are counted, not those already flying.
        int remaining = 0;
        for (Handle<Portal> portal : world.portals)
            remaining += portal->shipsToSpawn;

        const glm::vec3& camera = view.camera.transform.position;
        ImGui::Text("FPS: %5.1f", m_fps);
        ImGui::Text("Camera Pos: X: %0.2f, Z: %0.2f", camera.x, camera.z);
        ImGui::Text("Enemies on screen: %02i", world.ships.Count());
        ImGui::Text("Bullets on screen: %02i", world.bullets.Count());
        ImGui::Text("Enemies left in wave: %03i", remaining);
        ImGui::Text("Selected grid cell: %i, %i", view.hoveredCell.x, view.hoveredCell.y);
        ImGui::Text("Mouse Position: %0.2f, %0.2f", io.MousePos.x, io.MousePos.y);
        MenuSeparator();

        // Without a gamepad, a prompt replaces the pad readout.
        if (!view.gamepadMode)
        {
            ImGui::TextUnformatted("Controller not in use");
            ImGui::TextUnformatted("Press button on controller\nto activate it");
            return;
        }

        const float* nav = io.NavInputs;
        // Any nonzero nav input shows as 1.
        auto on = [nav](int input) { return nav[input] != 0.0f ? 1 : 0; };
        ImGui::TextUnformatted("GamePad inputs:");
        ImGui::Text("[A] %d", on(ImGuiNavInput_Activate));
        ImGui::Text("[B] %d", on(ImGuiNavInput_Cancel));
        ImGui::Text("[X] %d", on(ImGuiNavInput_Menu));
        ImGui::Text("[Y] %d", on(ImGuiNavInput_Input));
        ImGui::NewLine();
        ImGui::Text("[L] %d", on(ImGuiNavInput_DpadLeft));
        ImGui::Text("[R] %d", on(ImGuiNavInput_DpadRight));
        ImGui::Text("[U] %d", on(ImGuiNavInput_DpadUp));
        ImGui::Text("[D] %d", on(ImGuiNavInput_DpadDown));
        ImGui::NewLine();
        // The axes are signed from the nav inputs: right and up read negative, left and down
        // positive.
        const float lx = nav[ImGuiNavInput_LStickRight] > 0.0f ? -nav[ImGuiNavInput_LStickRight]
                                                                : nav[ImGuiNavInput_LStickLeft];
        const float ly = nav[ImGuiNavInput_LStickUp] > 0.0f ? -nav[ImGuiNavInput_LStickUp]
                                                             : nav[ImGuiNavInput_LStickDown];
        ImGui::Text("[LX] %9f", lx);
        ImGui::Text("[LY] %9f", ly);
        ImGui::NewLine();
        ImGui::Text("[LB] %d", on(ImGuiNavInput_FocusPrev));
        ImGui::Text("[RB] %d", on(ImGuiNavInput_FocusNext));
    }
}
