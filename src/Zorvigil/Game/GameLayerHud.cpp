// The game layer's heads-up display: coins, wave and lives, the buy rows and placing help, the
// debug section, the speed control and the boss health bar.
//
// [SECTION] Heads-up display
// [SECTION] Boss health

#include "GameLayer.h"

#include "Zorvigil/Hud/HudLayout.h"
#include "Zorvigil/Hud/HudWidgets.h"
#include "InputKeys.h"
#include "Zorvigil/Menus/MenuWindow.h"
#include "Zorvigil/Match/TowerShop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

namespace Zorva
{
    using namespace HudWidgets;

    // [SECTION] Heads-up display

    void GameLayer::DrawBuyRow(int kind)
    {
        // The row is live only when affordable and, in gamepad mode, when nothing is being placed
        // or this row's kind is the one being placed. So a gamepad player placing kind 1 sees
        // every other kind's row greyed, even if it is affordable.
        const float price = m_shop.GetTowerPrice(kind);
        const int placingKind = m_shop.GetPlacingKind();
        const bool live = m_world.coins >= price && (!m_world.gamepadMode || placingKind == 0 || placingKind == kind);
        const TowerShopEntry* pEntry = FindTowerShopEntry(kind);
        // A kind missing from the shop table gets an empty button label.
        const char* label = pEntry ? pEntry->buyLabel : "";

        if (live)
        {
            // In a live row the Buy command only starts placing; the same button pressed again in
            // gamepad mode, while its kind is being placed, builds on the cursor cell through
            // PlaceCommand.
            if (ImGui::Button(label, ImVec2(BuyButtonWidth, 0.0f)))
            {
                // With a gamepad the buy button of the kind being placed builds it.
                if (placingKind == kind && m_world.gamepadMode)
                    Submit(PlaceCommand(kind));
                else
                    Submit(PlayerCommand{PlayerCommand::Type::Buy, kind});
            }
            // An offset of -1 keeps the style's default spacing, so the price sits right after the
            // fixed-width button.
            ImGui::SameLine(0.0f, -1.0f);
            ImGui::Text("Costs: %0.0f", price);
            return;
        }

        // A greyed button still reacts to presses. In gamepad mode while placing, pressing any
        // greyed row builds the kind being placed, not the row's own kind. The push must be
        // matched by the pop below, and the live path returns before reaching either.
        PushGreyedStyle();
        if (ImGui::Button(label, ImVec2(BuyButtonWidth, 0.0f)) && m_world.gamepadMode && placingKind != 0)
            Submit(PlaceCommand(placingKind));
        ImGui::SameLine(0.0f, -1.0f);
        ImGui::Text("Costs: %0.0f", price);
        PopGreyedStyle();
    }

    // Each tower on the hovered cell opens a window 5 px below and right of the mouse. The bar is
    // the first stats entry's cooldown over its fire interval: a cooldown of 0.5 with an interval
    // of 2 fills a quarter of it. An interval of zero or less shows an empty bar instead of
    // dividing by it.
    void GameLayer::DrawTowerTooltip()
    {
        const ImGuiIO& io = ImGui::GetIO();
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell != m_hoveredCell)
                continue;
            BeginHudWindow("Debug info Tower", ImVec2(io.MousePos.x + 5.0f, io.MousePos.y + 5.0f));
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Cooldown:");
            ImGui::SameLine(0.0f, -1.0f);
            const TowerStats& stats = tower->stats[0];
            const float fraction = stats.fireInterval > 0.0f ? stats.cooldown / stats.fireInterval : 0.0f;
            ImGui::ProgressBar(fraction, ImVec2(0.0f, 0.0f), "");
            ImGui::Text("X: %i", tower->gridCell.x);
            ImGui::Text("Y: %i", tower->gridCell.y);
            ImGui::End();
        }
    }

    // Frames are counted and dt is summed; each time a full second has built up, the frame count
    // becomes the shown FPS. For example, 63 frames of 0.016 s sum to 1.008, giving an FPS of 63
    // and a timer of 0.008.
    void GameLayer::DrawDebugSection(float dt)
    {
        const ImGuiIO& io = ImGui::GetIO();
        MenuSeparator();

        // Counts only while the section is shown.
        m_fpsFrames += 1;
        m_fpsTimer += dt;
        if (m_fpsTimer >= 1.0f)
        {
            // Subtracting instead of zeroing carries the overshoot into the next second, so the
            // windows do not drift.
            m_fpsTimer -= 1.0f;
            m_fps = static_cast<float>(m_fpsFrames);
            m_fpsFrames = 0;
        }

        // Only ships the portals have yet to spawn are summed; ships already flying are the
        // separate count shown above.
        int remaining = 0;
        for (Handle<Portal> portal : m_world.portals)
            remaining += portal->shipsToSpawn;

        const glm::vec3& camera = m_world.camera.transform.position;
        ImGui::Text("FPS: %5.1f", m_fps);
        ImGui::Text("Camera Pos: X: %0.2f, Z: %0.2f", camera.x, camera.z);
        ImGui::Text("Enemies on screen: %02i", m_world.ships.Count());
        ImGui::Text("Bullets on screen: %02i", m_world.bullets.Count());
        ImGui::Text("Enemies left in wave: %03i", remaining);
        ImGui::Text("Selected grid cell: %i, %i", m_hoveredCell.x, m_hoveredCell.y);
        ImGui::Text("Mouse Position: %0.2f, %0.2f", io.MousePos.x, io.MousePos.y);
        MenuSeparator();

        // Without gamepad mode the readout below is skipped and only a hint is shown.
        if (!m_world.gamepadMode)
        {
            ImGui::TextUnformatted("Controller not in use");
            ImGui::TextUnformatted("Press button on controller\nto activate it");
            return;
        }

        const float* nav = io.NavInputs;
        // Turns each navigation input into 1 when it has any value and 0 when it is zero.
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
        // Pushes to the right and up come out negative, and left and down positive. With right at
        // 0.8, lx is -0.8. With right at 0 and left at 0.3, lx is 0.3.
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

    // This must run between ImGui's frame begin and render. The order is: the Alt toggle,
    // placement input, the tooltip, then the menu window, and finally the speed window, which is
    // drawn after the menu is closed.
    void GameLayer::DrawHud(float dt)
    {
        const ImGuiIO& io = ImGui::GetIO();

        // One press of Alt toggles once.
        if (!m_altLatch && io.KeyAlt)
        {
            // The latch makes one Alt press flip the debug flag once: it is set on the press and
            // cleared only on release, so holding Alt does nothing more.
            m_altLatch = true;
            m_world.showDebugInfo = !m_world.showDebugInfo;
        }
        else if (m_altLatch && !io.KeyAlt)
        {
            m_altLatch = false;
        }

        const int placingKind = m_shop.GetPlacingKind();
        // Placement input runs only while a kind is being placed, and for the mouse only when
        // ImGui is not over a window. The gamepad cursor is stepped first, so the input that
        // follows sees the moved cell.
        if (placingKind != 0 && (!io.WantCaptureMouse || m_world.gamepadMode))
        {
            if (m_world.gamepadMode)
                UpdateGamepadCursor();
            UpdatePlacementInput();
        }

        // The hover tooltip follows the mouse, so it is left out in gamepad mode.
        if (m_world.showDebugInfo && !m_world.gamepadMode)
            DrawTowerTooltip();

        BeginHudWindow("InGame Menu", ImVec2(0.0f, 0.0f));
        ImGui::Text("Coins: %0.2f", m_world.coins);
        ImGui::Text("Wave:  %i", m_world.wave);
        ImGui::Text("Lives: %i", m_world.lives);
        MenuSeparator();

        // Kind values run from one past None up to, but not including, TowerKindCount. Zero also
        // stands for "nothing being placed" throughout.
        for (int kind = TowerKind::None + 1; kind < TowerKindCount; ++kind)
            DrawBuyRow(kind);

        if (placingKind != 0)
        {
            // Level-1 figures of the kind being placed.
            const PlacingInfo& info = PlacingInfoFor(placingKind);
            // The third figure is shots per second: an interval of 0.5 gives 2. Each bar is the
            // value over its row's scale, so damage 30 on a scale of 100 fills 0.3 of the bar,
            // with the overlay "30/100".
            const float values[StatRowCount] = {info.damage, info.range, std::roundf(1.0f / info.fireInterval)};
            MenuSeparator();
            ImGui::Text("Info about the %s Tower:", KindName(placingKind));
            for (int row = 0; row < StatRowCount; ++row)
            {
                char overlay[96];
                std::snprintf(overlay, sizeof overlay, "%0.0f/%0.0f", values[row], StatRows[row].scale);
                const float fraction = values[row] / StatRows[row].scale;
                BarOverlay(StatBar(StatRows[row].label, fraction, ImVec2(0.0f, 0.0f)), fraction, overlay);
            }
        }

        // Only mouse players get a cancel button; in gamepad mode, cancelling is left to
        // UpdatePlacementInput.
        if (placingKind != 0 && !m_world.gamepadMode)
        {
            MenuSeparator();
            char label[64];
            std::snprintf(label, sizeof label, "Cancel %s Tower", KindName(placingKind));
            if (ImGui::Button(label, ImVec2(CancelButtonWidth, 0.0f)))
                Submit(PlayerCommand{PlayerCommand::Type::Cancel});
        }

        if (m_world.showDebugInfo)
            DrawDebugSection(dt);

        ImGui::End();

        DrawSpeedControl();
    }

    // Cycles the speed once on the frame the key goes down. The latch holds the key's last state,
    // so a held key does not cycle again.
    void GameLayer::UpdateSpeedKey()
    {
        const bool down = ImGui::GetIO().KeysDown[InputKeys::FastForward];
        if (down && !m_speedKeyLatch)
            m_pacer.CycleSpeed();
        m_speedKeyLatch = down;
    }

    void GameLayer::DrawSpeedControl()
    {
        // Top right, in a window of its own: the in-game menu keeps its layout.
        ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x, 0.0f), 0, ImVec2(1.0f, 0.0f));
        ImGui::Begin("Game speed", nullptr, MenuWindowFlags);
        char label[32];
        // The "reached" note appears only below 95 % of the requested speed. At x4, a reached
        // speed of 3.7 is under 3.8 and is shown, while 3.9 is not.
        const int speed = m_pacer.GetSpeed();
        std::snprintf(label, sizeof label, "Speed x%i", speed);
        if (ImGui::Button(label, ImVec2(SpeedButtonWidth, 0.0f)))
            m_pacer.CycleSpeed();
        // Below the speed asked for, the machine cannot keep up: show what it reaches.
        if (speed > 1 && m_pacer.GetReachedSpeed() < 0.95f * static_cast<float>(speed))
            ImGui::Text("reached x%0.1f", m_pacer.GetReachedSpeed());
        ImGui::End();
    }

    // [SECTION] Boss health

    void GameLayer::DrawBossHealth(const Ship& boss)
    {
        // The left edge sits 100 px left of the screen centre, half the 200-px bar width, so the
        // bar is centred. A max health of zero or less shows an empty bar.
        const ImGuiIO& io = ImGui::GetIO();
        BeginHudWindow("Boss health", ImVec2(io.DisplaySize.x / 2.0f - 100.0f, 0.0f));
        ImGui::TextUnformatted("Boss health");
        const float fraction = boss.maxHealth > 0.0f ? boss.health / boss.maxHealth : 0.0f;
        ImGui::ProgressBar(fraction, ImVec2(200.0f, 0.0f), nullptr);
        ImGui::End();
    }
}
