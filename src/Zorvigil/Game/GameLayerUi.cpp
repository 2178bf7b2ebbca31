// The game layer's user interface: the upgrade menu, the heads-up display, the minimap and
// the boss health bar. Drawn with Dear ImGui between the debug drawer's NewFrame and Render.
// The operations behind the buttons live in GameLayerTowers.cpp.
//
// [SECTION] Shared helpers
// [SECTION] Upgrade menu
// [SECTION] Heads-up display
// [SECTION] Boss health
// [SECTION] Minimap

#include "GameLayer.h"

#include "HudLayout.h"
#include "InputKeys.h"
#include "MenuWindow.h"
#include "TowerShop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

namespace Zorva
{
    // [SECTION] Shared helpers

    namespace
    {
        const char* KindName(int kind)
        {
            // Looks up the tower kind's shop entry once per call.
            const TowerShopEntry* pEntry = FindTowerShopEntry(kind);
            // An unknown kind gives an empty string, so a `%s` in the callers' snprintf always
            // receives a valid pointer.
            return pEntry ? pEntry->name : "";
        }

        // Shots per second as the player reads them: 0.15 s -> 7.
        float FireRate(const TowerStats& stats)
        {
            // A zero or negative interval shows 0 instead of dividing by zero.
            return stats.fireInterval > 0.0f ? std::roundf(1.0f / stats.fireInterval) : 0.0f;
        }

        // Callers must close the window with ImGui::End, including on every early return.
        void BeginHudWindow(const char* name, ImVec2 position)
        {
            // A pivot of (0,0) pins the window's top-left corner at the given point. Condition 0
            // applies the position again on every frame, so the window cannot be dragged away.
            ImGui::SetNextWindowPos(position, 0, ImVec2(0.0f, 0.0f));
            ImGui::Begin(name, nullptr, MenuWindowFlags);
        }

        // A button that is drawn but does not buy. Pair with PopGreyedStyle.
        void PushGreyedStyle()
        {
            // Gives the greyed button an ID scope of its own. A button with the same label outside
            // the scope then gets a different ID.
            ImGui::PushID(1);
            ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.5f, 0.5f, 0.5f, 0.5f));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.8f, 0.8f, 0.8f));
            // Three colours are pushed, which must match the PopStyleColor(3) in PopGreyedStyle.
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.7f, 0.7f, 0.7f, 0.7f));
        }

        void PopGreyedStyle()
        {
            // Pops in the reverse order of the pushes: colours first, then the ID scope.
            ImGui::PopStyleColor(3);
            ImGui::PopID();
        }

        // Screen-space rectangle of a bar that has already been laid out. It is kept so that gain
        // fills and overlays can be drawn over the bars after all of them are placed.
        struct BarBox
        {
            ImVec2 min;
            ImVec2 max;
        };

        // Label, then side by side a bar without the library's overlay; returns the bar's box.
        BarBox StatBar(const char* label, float fraction, ImVec2 size)
        {
            // Level with the text inside the bar, not with the bar's top edge.
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(label);
            // Spacing of -1 uses the style's default item spacing between the label and the bar.
            ImGui::SameLine(0.0f, -1.0f);
            // An empty overlay suppresses the library's default percentage text; a nullptr overlay
            // would show it.
            ImGui::ProgressBar(fraction, size, "");
            // The item rectangle of the progress bar that was just submitted.
            return BarBox{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
        }

        // The library would move an overlay that does not fit beside the fill onto the fill
        // (yellow, or the upgrade's green), where white text is hard to read. It is drawn here
        // where the library would put it, with a dark shadow, after anything drawn over the bar.
        void BarOverlay(const BarBox& bar, float fraction, const char* overlay)
        {
            const ImGuiStyle& style = ImGui::GetStyle();
            const ImVec2 textSize = ImGui::CalcTextSize(overlay);
            // Clamping keeps a value above the bar's scale from pushing the fill end past the bar.
            // For example, a bar from 100 to 300 with fraction 0.4 ends its fill at 180.
            const float fillEnd = bar.min.x + (bar.max.x - bar.min.x) * std::clamp(fraction, 0.0f, 1.0f);
            // The text starts one item spacing past the fill, but no further right than where it
            // still fits. The std::max keeps the upper bound at or above bar.min.x when the text
            // is wider than the bar, which std::clamp requires. For example, with a bar from 100
            // to 300, text 60 wide and inner spacing 4, the limit is 236; a fill ending at 280
            // plus spacing 8 gives 288, which is clamped to 236.
            const float x = std::clamp(fillEnd + style.ItemSpacing.x, bar.min.x,
                                       std::max(bar.min.x, bar.max.x - textSize.x - style.ItemInnerSpacing.x));
            // Centres the text vertically within the bar.
            const float y = bar.min.y + (bar.max.y - bar.min.y - textSize.y) * 0.5f;
            ImDrawList* pDrawList = ImGui::GetWindowDrawList();
            // Clips to the bar, so text too long for it is cut at the bar's edges.
            pDrawList->PushClipRect(bar.min, bar.max, true);
            // The shadow is offset one pixel down-right and drawn first, so the text lies on top
            // of it.
            pDrawList->AddText(ImVec2(x + 1.0f, y + 1.0f), OverlayShadowColour, overlay);
            pDrawList->AddText(ImVec2(x, y), ImGui::GetColorU32(ImGuiCol_Text), overlay);
            pDrawList->PopClipRect();
        }
    }

    // [SECTION] Upgrade menu

    void GameLayer::DrawUpgradeMenu(float)
    {
        // When there is no selection, no window is begun, so no End is needed.
        if (!UpdateSelection())
            return;

        BeginHudWindow("Tower Upgrade Menu", ImVec2(m_upgradeMenuPos.x, m_upgradeMenuPos.y));
        ImDrawList* pDrawList = ImGui::GetWindowDrawList();
        const ImVec2 canvasPos = ImGui::GetCursorScreenPos();
        const ImVec2 canvasSize = ImGui::GetContentRegionAvail();
        // Every path out of this method must pop this clip rectangle before ImGui::End, as the
        // close, sell and normal paths all do.
        pDrawList->PushClipRect(canvasPos, ImVec2(canvasPos.x + canvasSize.x, canvasPos.y + canvasSize.y), true);

        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(UpgradeMenuHeading);
        ImGui::SameLine(0.0f, -1.0f);
        // Height 0 uses the default frame height.
        if (ImGui::Button("X", ImVec2(18.0f, 0.0f)))
        {
            // The menu stops here so that nothing more is drawn for the tower that was just
            // deselected.
            Submit(PlayerCommand{PlayerCommand::Type::Deselect});
            pDrawList->PopClipRect();
            ImGui::End();
            return;
        }
        MenuSeparator();

        const Tower& tower = m_selectedTower;
        // Buffers hold whatever a float prints with these formats (up to 39 digits each).
        char text[64];
        // For an unknown kind, KindName gives an empty string and the text starts with " Tower".
        std::snprintf(text, sizeof text, "%s Tower (Level %i)", KindName(tower.kind), tower.level);
        ImGui::TextUnformatted(text);

        // Levels outside 1 to 3 show no stat bars.
        if (tower.level >= 1 && tower.level <= 3)
        {
            // The bar shows the next level; at level 3 the level in force.
            const TowerStats& now = tower.stats[0];
            // stats[0] is treated as the values in force and stats[level] as the next level's:
            // level 1 reads stats[1], level 2 reads stats[2], and level 3 falls back to stats[0].
            const TowerStats& next = tower.level == 3 ? tower.stats[0] : tower.stats[tower.level];
            // The order damage, range, fire rate is paired by index with the labels and scales in
            // StatRows.
            const float nowValues[StatRowCount] = {now.damage, now.range, FireRate(now)};
            const float nextValues[StatRowCount] = {next.damage, next.range, FireRate(next)};
            // All bars are laid out first, and their boxes are kept so the gain fills and overlays
            // can be drawn over them afterwards.
            BarBox bars[StatRowCount];
            for (int row = 0; row < StatRowCount; ++row)
                bars[row] = StatBar(StatRows[row].label, nextValues[row] / StatRows[row].scale,
                                    ImVec2(UpgradeBarWidth, 0.0f));

            // The gain, from the value in force to the next one, in green over each bar.
            if (tower.level < 3)
            {
                // For example, with a bar 200 wide, scale 100, 20 in force and 30 next, green
                // fills from min.x+40 to min.x+60. This is drawn after the library's fill, so it
                // lies on top of it.
                for (int row = 0; row < StatRowCount; ++row)
                {
                    const float width = bars[row].max.x - bars[row].min.x;
                    const float from = bars[row].min.x + width * nowValues[row] / StatRows[row].scale;
                    const float to = bars[row].min.x + width * nextValues[row] / StatRows[row].scale;
                    pDrawList->AddRectFilled(ImVec2(from, bars[row].min.y), ImVec2(to, bars[row].max.y), GainColour);
                }
            }

            // Overlays come last so they sit above the green gain, for example "20->30", or just
            // "20" at level 3.
            for (int row = 0; row < StatRowCount; ++row)
            {
                char overlay[96];
                if (tower.level == 3)
                    std::snprintf(overlay, sizeof overlay, "%0.0f", nowValues[row]);
                else
                    std::snprintf(overlay, sizeof overlay, "%0.0f->%0.0f", nowValues[row], nextValues[row]);
                // Uses the same fraction as the bar's fill, so the text is placed just past the
                // fill.
                BarOverlay(bars[row], nextValues[row] / StatRows[row].scale, overlay);
            }
        }

        MenuSeparator();
        // The same ID-scope pattern as the greyed buttons, here with an opaque red style; three
        // colours are pushed to match PopStyleColor(3).
        ImGui::PushID(1);
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.5f, 0.0f, 0.0f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.0f, 0.0f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.7f, 0.0f, 0.0f, 1.0f));
        const bool sell = ImGui::Button("Sell Tower", ImVec2(UpgradeButtonWidth, 0.0f));
        ImGui::PopStyleColor(3);
        ImGui::PopID();
        if (sell)
        {
            // Sell carries kind 0 and the selected tower's cell. The menu then ends at once,
            // popping the clip rectangle and closing the window.
            Submit(PlayerCommand{PlayerCommand::Type::Sell, 0, m_selectedTowerCell});
            pDrawList->PopClipRect();
            ImGui::End();
            return;
        }

        if (tower.level < 3)
        {
            // The label rounds the price, but affordability compares the unrounded value. For
            // example, a price of 99.6 shows "100 Coins" yet 99.7 coins are enough to buy.
            const float price = GetUpgradePrice();
            char buttonText[64];
            std::snprintf(buttonText, sizeof buttonText, "Upgrade Tower (%0.0f Coins)", price);
            if (m_world.coins >= price)
            {
                if (ImGui::Button(buttonText, ImVec2(UpgradeButtonWidth, 0.0f)))
                    Submit(PlayerCommand{PlayerCommand::Type::Upgrade, 0, m_selectedTowerCell});
            }
            else
            {
                // A click on the greyed button is ignored.
                PushGreyedStyle();
                ImGui::Button(buttonText, ImVec2(UpgradeButtonWidth, 0.0f));
                PopGreyedStyle();
            }
        }
        else
        {
            // Reached for level 3 and above: a disabled button stands in place of the upgrade.
            PushGreyedStyle();
            ImGui::Button("Tower is already max level", ImVec2(UpgradeButtonWidth, 0.0f));
            PopGreyedStyle();
        }

        pDrawList->PopClipRect();
        ImGui::End();
    }

    // [SECTION] Heads-up display

    void GameLayer::DrawBuyRow(int kind)
    {
        const float price = GetTowerPrice(kind);
        // A row is live when its kind is affordable and, with a gamepad, either nothing is being
        // placed or this kind is. For example, in gamepad mode while kind 2 is being placed, the
        // row for kind 3 is greyed even if it is affordable.
        const bool live = m_world.coins >= price && (!m_world.gamepadMode || m_placingKind == 0 || m_placingKind == kind);
        const TowerShopEntry* pEntry = FindTowerShopEntry(kind);
        const char* label = pEntry ? pEntry->buyLabel : "";

        if (live)
        {
            if (ImGui::Button(label, ImVec2(BuyButtonWidth, 0.0f)))
            {
                // With a gamepad the buy button of the kind being placed builds it.
                if (m_placingKind == kind && m_world.gamepadMode)
                    Submit(PlayerCommand{PlayerCommand::Type::Place, kind, m_hoveredCell, KeepPlacingHeld()});
                else
                    Submit(PlayerCommand{PlayerCommand::Type::Buy, kind});
            }
            ImGui::SameLine(0.0f, -1.0f);
            ImGui::Text("Costs: %0.0f", price);
            return;
        }

        PushGreyedStyle();
        // Button is evaluated first, so the greyed button is always drawn. With a gamepad,
        // clicking any greyed row places the kind already being placed, not the row's own kind.
        if (ImGui::Button(label, ImVec2(BuyButtonWidth, 0.0f)) && m_world.gamepadMode && m_placingKind != 0)
            Submit(PlayerCommand{PlayerCommand::Type::Place, m_placingKind, m_hoveredCell, KeepPlacingHeld()});
        ImGui::SameLine(0.0f, -1.0f);
        ImGui::Text("Costs: %0.0f", price);
        PopGreyedStyle();
    }

    void GameLayer::DrawTowerTooltip()
    {
        const ImGuiIO& io = ImGui::GetIO();
        // Every tower on the hovered cell begins the same window by name, so repeated Begin calls
        // append to one window.
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell != m_hoveredCell)
                continue;
            // Placed 5 pixels right of and below the mouse.
            BeginHudWindow("Debug info Tower", ImVec2(io.MousePos.x + 5.0f, io.MousePos.y + 5.0f));
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Cooldown:");
            ImGui::SameLine(0.0f, -1.0f);
            const TowerStats& stats = tower->stats[0];
            // The zero-interval guard keeps the fraction at 0 instead of dividing by zero.
            const float fraction = stats.fireInterval > 0.0f ? stats.cooldown / stats.fireInterval : 0.0f;
            ImGui::ProgressBar(fraction, ImVec2(0.0f, 0.0f), "");
            ImGui::Text("X: %i", tower->gridCell.x);
            ImGui::Text("Y: %i", tower->gridCell.y);
            ImGui::End();
        }
    }

    void GameLayer::DrawDebugSection(float dt)
    {
        const ImGuiIO& io = ImGui::GetIO();
        MenuSeparator();

        // Counts only while the section is shown.
        m_fpsFrames += 1;
        m_fpsTimer += dt;
        // Counts the frames in each whole second, and subtracting 1 keeps the excess time. For
        // example, frames of 0.3 s reach 1.2 after four frames, which shows 4 FPS and leaves 0.2.
        if (m_fpsTimer >= 1.0f)
        {
            m_fpsTimer -= 1.0f;
            m_fps = static_cast<float>(m_fpsFrames);
            m_fpsFrames = 0;
        }

        // Ships still to come, summed over every portal.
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

        // Without a gamepad, only a hint is shown and the input readout is skipped.
        if (!m_world.gamepadMode)
        {
            ImGui::TextUnformatted("Controller not in use");
            ImGui::TextUnformatted("Press button on controller\nto activate it");
            return;
        }

        const float* nav = io.NavInputs;
        // Any nonzero navigation input reads as 1.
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
        // A rightward stick value is shown negated, otherwise the leftward value as is. For
        // example, right 0.5 shows -0.5, and left 0.3 with right 0 shows 0.3. The vertical axis at
        // 313 works the same way with up and down.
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

    void GameLayer::DrawHud(float dt)
    {
        const ImGuiIO& io = ImGui::GetIO();

        // One press of Alt toggles once.
        if (!m_altLatch && io.KeyAlt)
        {
            m_altLatch = true;
            m_world.showDebugInfo = !m_world.showDebugInfo;
        }
        else if (m_altLatch && !io.KeyAlt)
        {
            m_altLatch = false;
        }

        // Placement input is read only when ImGui is not using the mouse, except in gamepad mode,
        // where it is always read. The gamepad cursor is updated before UpdatePlacementInput in
        // the same frame.
        if (m_placingKind != 0 && (!io.WantCaptureMouse || m_world.gamepadMode))
        {
            if (m_world.gamepadMode)
                UpdateGamepadCursor();
            UpdatePlacementInput();
        }

        // The tooltip follows the mouse, so it is shown only outside gamepad mode.
        if (m_world.showDebugInfo && !m_world.gamepadMode)
            DrawTowerTooltip();

        BeginHudWindow("InGame Menu", ImVec2(0.0f, 0.0f));
        ImGui::Text("Coins: %0.2f", m_world.coins);
        ImGui::Text("Wave:  %i", m_world.wave);
        ImGui::Text("Lives: %i", m_world.lives);
        MenuSeparator();

        // One buy row for each kind from None+1 up to TowerKindCount-1.
        for (int kind = TowerKind::None + 1; kind < TowerKindCount; ++kind)
            DrawBuyRow(kind);

        if (m_placingKind != 0)
        {
            // Level-1 figures of the kind being placed.
            const TowerShopEntry* pEntry = FindTowerShopEntry(m_placingKind);
            // Without a shop entry, the Archer entry's level-one figures are shown, while the
            // heading's kind name is empty.
            const PlacingInfo& info = (pEntry ? pEntry : &TowerShop[TowerKind::Archer])->levelOne;
            const float values[StatRowCount] = {info.damage, info.range, std::roundf(1.0f / info.fireInterval)};
            MenuSeparator();
            ImGui::Text("Info about the %s Tower:", KindName(m_placingKind));
            for (int row = 0; row < StatRowCount; ++row)
            {
                char overlay[96];
                // For example, "30/100": the level-one value over the bar's scale.
                std::snprintf(overlay, sizeof overlay, "%0.0f/%0.0f", values[row], StatRows[row].scale);
                const float fraction = values[row] / StatRows[row].scale;
                // Size (0,0) gives the bar the library's default width and height.
                BarOverlay(StatBar(StatRows[row].label, fraction, ImVec2(0.0f, 0.0f)), fraction, overlay);
            }
        }

        // The cancel button is offered only in mouse mode.
        if (m_placingKind != 0 && !m_world.gamepadMode)
        {
            MenuSeparator();
            char label[64];
            std::snprintf(label, sizeof label, "Cancel %s Tower", KindName(m_placingKind));
            if (ImGui::Button(label, ImVec2(CancelButtonWidth, 0.0f)))
                Submit(PlayerCommand{PlayerCommand::Type::Cancel});
        }

        // Drawn inside the in-game menu, before its End.
        if (m_world.showDebugInfo)
            DrawDebugSection(dt);

        ImGui::End();

        // Drawn after End, so it begins a window of its own.
        DrawSpeedControl();
    }

    void GameLayer::UpdateSpeedKey()
    {
        // Edge detection: the speed cycles only on the frame the key goes down, and holding the
        // key does not repeat.
        const bool down = ImGui::GetIO().KeysDown[InputKeys::FastForward];
        if (down && !m_speedKeyLatch)
            CycleSpeed();
        m_speedKeyLatch = down;
    }

    void GameLayer::DrawSpeedControl()
    {
        // Top right, in a window of its own: the in-game menu keeps its layout.
        ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x, 0.0f), 0, ImVec2(1.0f, 0.0f));
        // A pivot of (1,0) at the display's right edge pins the window's top-right corner there.
        ImGui::Begin("Game speed", nullptr, MenuWindowFlags);
        char label[32];
        std::snprintf(label, sizeof label, "Speed x%i", m_speed);
        if (ImGui::Button(label, ImVec2(SpeedButtonWidth, 0.0f)))
            CycleSpeed();
        // Below the speed asked for, the machine cannot keep up: show what it reaches.
        if (m_speed > 1 && m_reachedSpeed < 0.95f * static_cast<float>(m_speed))
            ImGui::Text("reached x%0.1f", m_reachedSpeed);
        ImGui::End();
    }

    // [SECTION] Boss health

    void GameLayer::DrawBossHealth(const Ship& boss)
    {
        const ImGuiIO& io = ImGui::GetIO();
        // The left edge sits half of the 200-pixel bar width left of the display's centre.
        BeginHudWindow("Boss health", ImVec2(io.DisplaySize.x / 2.0f - 100.0f, 0.0f));
        ImGui::TextUnformatted("Boss health");
        // The zero-maximum guard shows an empty bar instead of dividing by zero.
        const float fraction = boss.maxHealth > 0.0f ? boss.health / boss.maxHealth : 0.0f;
        // A nullptr overlay lets the library print its default percentage text.
        ImGui::ProgressBar(fraction, ImVec2(200.0f, 0.0f), nullptr);
        ImGui::End();
    }

    // [SECTION] Minimap

    void GameLayer::DrawMinimap(float)
    {
        const ImGuiIO& io = ImGui::GetIO();
        const MinimapFrame frame = MinimapFrame::For(io.DisplaySize.x, io.DisplaySize.y);

        // The window takes the translucent, rounded, unpadded style when it begins.
        ImGuiStyle& style = ImGui::GetStyle();
        const float alpha = style.Alpha;
        const float rounding = style.WindowRounding;
        const ImVec2 padding = style.WindowPadding;
        // These values must be set before Begin for the window to take them.
        style.Alpha = 0.3f;
        style.WindowRounding = 10.0f;
        style.WindowPadding = ImVec2(0.0f, 0.0f);

        ImGui::SetNextWindowPos(ImVec2(frame.pos.x, frame.pos.y), 0, ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(frame.size, frame.size), 0);
        ImGui::Begin("Minimap", nullptr, MinimapWindowFlags);
        ImDrawList* pDrawList = ImGui::GetWindowDrawList();
        const ImVec2 canvasPos = ImGui::GetCursorScreenPos();
        const ImVec2 canvasSize = ImGui::GetContentRegionAvail();
        pDrawList->PushClipRect(canvasPos, ImVec2(canvasPos.x + canvasSize.x, canvasPos.y + canvasSize.y), true);

        // Restored right after Begin, so any window begun later in the frame keeps the usual
        // style.
        style.Alpha = alpha;
        style.WindowRounding = rounding;
        style.WindowPadding = padding;

        auto at = [&frame](const glm::vec3& world) {
            const glm::vec2 p = frame.ToScreen(world);
            return ImVec2(p.x, p.y);
        };
        // A mark whose centre is on the map is drawn whole, pulled in from the window's edge
        // (one pixel more: the window's size is the frame's, rounded down).
        auto whole = [&frame](ImVec2 centre, float half) {
            const glm::vec2 p = frame.KeepInside(glm::vec2(centre.x, centre.y), half + 1.0f);
            return ImVec2(p.x, p.y);
        };
        // The centre is first pulled inward by the half-size, then the square is filled around it.
        auto square = [pDrawList, &whole](ImVec2 centre, float half, ImU32 colour) {
            centre = whole(centre, half);
            pDrawList->AddRectFilled(ImVec2(centre.x - half, centre.y - half), ImVec2(centre.x + half, centre.y + half),
                                     colour, 0.0f);
        };
        auto circle = [pDrawList, &whole](ImVec2 centre, float radius, ImU32 colour) {
            // A half-pixel extra margin for the round edge; the circle is drawn with 10 segments.
            pDrawList->AddCircleFilled(whole(centre, radius + 0.5f), radius, colour, 10);
        };

        // Later marks draw over earlier ones, so the core and the portals end up above towers,
        // ships and asteroids.
        for (Handle<Tower> tower : m_world.towers)
            square(at(tower->transform.position), frame.mark / 1.5f, MinimapTowerColour(tower->kind));
        for (Handle<Ship> ship : m_world.ships)
            circle(at(ship->transform.position), frame.mark / 2.5f, MinimapShipColour);
        for (Handle<Asteroid> asteroid : m_world.asteroids)
            circle(at(asteroid->transform.position), frame.mark, MinimapAsteroidColour);
        square(at(m_world.core.transform.position), frame.mark, MinimapCoreColour);
        for (Handle<Portal> portal : m_world.portals)
            square(at(portal->transform.position), frame.mark, MinimapPortalColour);

        // The camera's offset from where a match starts, so the frame sits on the core then.
        const glm::vec3& camera = m_world.camera.transform.position;
        const ImVec2 cameraAt = at(glm::vec3(camera.x, camera.y - 900.0f, camera.z - 450.0f));
        // h and w are half-extents. For example, with mark 4 and a 1920x1080 display, h is 20 and
        // w is about 35.6, matching the screen's aspect. A zero display height falls back to a
        // square.
        const float h = 5.0f * frame.mark;
        const float w = io.DisplaySize.y > 0.0f ? h * io.DisplaySize.x / io.DisplaySize.y : h;
        // Drawn with corner rounding 5 and a 1-pixel line, and clipped by the canvas rectangle
        // when it reaches past the map.
        pDrawList->AddRect(ImVec2(cameraAt.x - w, cameraAt.y - h), ImVec2(cameraAt.x + w, cameraAt.y + h),
                           MinimapCameraColour, 5.0f, 0, 1.0f);

        // Popped before End, matching the push made after Begin.
        pDrawList->PopClipRect();
        ImGui::End();
    }
}
