// Picking, the input-mode switch, the gamepad cursor, and the clicks that place and select towers
// (they submit commands; the next step applies them to the shop).

#include "GameLayer.h"

#include "Zorvigil/Controls/ControlInput.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/Entities/MapGrid.h"
#include "Zorvigil/Scene/Picking.h"

#include <imgui.h>

#include <cstdlib>

namespace Zorva
{
    namespace
    {
        constexpr float StickThreshold = 0.5f;
        // The gamepad cursor's reach, in cells either side of the core: the ground the minimap
        // shows (3779 units across), which holds every portal and the cells around them.
        constexpr int CursorReach = 19;
        // Activate ... FocusPrev: every navigation input but the right shoulder (which only
        // keeps a placement going) wakes gamepad mode.
        constexpr int WakingNavInputs = ImGuiNavInput_FocusPrev + 1;
        constexpr int MouseButtons = 5;

        // One step towards `direction` within the reach; a cell the mouse left outside the
        // reach never moves further out, only back in.
        int StepCursor(int coordinate, int direction)
        {
            const int next = coordinate + direction;
            if (next > CursorReach && next > coordinate)
                return coordinate;
            if (next < -CursorReach && next < coordinate)
                return coordinate;
            return next;
        }
    }

    void GameLayer::UpdatePicking()
    {
        const ImGuiIO& io = ImGui::GetIO();
        // With the mouse outside the window the library reports no position: keep the cell.
        if (!ImGui::IsMousePosValid(&io.MousePos))
            return;
        // A cell chosen with the keys stays until the mouse moves or clicks.
        if (m_keyCursor)
        {
            const bool clicked = io.MouseClicked[0] || io.MouseClicked[1];
            if (io.MouseDelta.x == 0.0f && io.MouseDelta.y == 0.0f && !clicked)
                return;
            m_keyCursor = false;
        }
        glm::vec3 ground;
        if (PickGroundPoint(m_camera, glm::vec2(io.MousePos.x, io.MousePos.y),
                            glm::vec2(io.DisplaySize.x, io.DisplaySize.y), ground))
            m_hoveredCell = WorldToCell(ground);
    }

    void GameLayer::UpdateInputHabit()
    {
        const ImGuiIO& io = ImGui::GetIO();
        if (io.MouseClicked[0] || io.MouseClicked[1])
            m_keysPlayer = false;
        // The camera keys slide the view for mouse players too: only the shop's keys count.
        for (ControlAction action : {ControlAction::BuyArcher, ControlAction::BuyCanon, ControlAction::Upgrade,
                                     ControlAction::Sell, ControlAction::NextTower, ControlAction::Cancel})
            if (ControlInput::KeyPressed(m_pControls->Get(action).key))
                m_keysPlayer = true;
    }

    void GameLayer::StartPlacingCursor()
    {
        const bool placing = m_shop.IsPlacing();
        if (placing && !m_wasPlacing && !m_viewing && (m_gamepadMode || m_keysPlayer))
        {
            m_hoveredCell = FreeCellNearestViewCentre();
            m_keyCursor = true;
        }
        m_wasPlacing = placing;
    }

    GridCell GameLayer::FreeCellNearestViewCentre()
    {
        const ImGuiIO& io = ImGui::GetIO();
        const glm::vec2 display(io.DisplaySize.x, io.DisplaySize.y);
        GridCell centre{0, 0};
        glm::vec3 ground;
        if (PickGroundPoint(m_camera, display * 0.5f, display, ground))
            centre = WorldToCell(ground);
        // Square rings of growing size around the centre; the nearest buildable cell within the
        // cursor's reach, the first found on a tie.
        GridCell best = centre;
        int bestDistance = -1;
        for (int ring = 0; ring <= 2 * CursorReach; ++ring)
        {
            for (int dy = -ring; dy <= ring; ++dy)
            {
                for (int dx = -ring; dx <= ring; ++dx)
                {
                    if (std::abs(dx) != ring && std::abs(dy) != ring)
                        continue;
                    const GridCell cell{centre.x + dx, centre.y + dy};
                    const int distance = dx * dx + dy * dy;
                    if (std::abs(cell.x) > CursorReach || std::abs(cell.y) > CursorReach ||
                        (bestDistance >= 0 && distance >= bestDistance) || !IsCellBuildable(m_world, cell))
                        continue;
                    best = cell;
                    bestDistance = distance;
                }
            }
            // Every cell of a later ring lies at least ring + 1 away.
            if (bestDistance >= 0 && bestDistance <= (ring + 1) * (ring + 1))
                break;
        }
        return best;
    }

    void GameLayer::UpdateInputMode()
    {
        ImGuiIO& io = ImGui::GetIO();
        if (m_gamepadMode)
        {
            ImGui::SetMouseCursor(ImGuiMouseCursor_None);
            for (int button = 0; button < MouseButtons; ++button)
            {
                if (io.MouseReleased[button])
                {
                    m_gamepadMode = false;
                    io.ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
                    return;
                }
            }
            return;
        }

        if (m_keyboardNavFrame)
            return;
        for (int input = 0; input < WakingNavInputs; ++input)
        {
            if (io.NavInputs[input] > 0.0f)
            {
                m_gamepadMode = true;
                io.ConfigFlags |= ImGuiConfigFlags_NoMouse;
                return;
            }
        }
    }

    void GameLayer::UpdateGamepadCursor()
    {
        const ImGuiIO& io = ImGui::GetIO();
        const float left = io.NavInputs[ImGuiNavInput_LStickLeft];
        const float right = io.NavInputs[ImGuiNavInput_LStickRight];
        const float up = io.NavInputs[ImGuiNavInput_LStickUp];
        const float down = io.NavInputs[ImGuiNavInput_LStickDown];

        // One push moves one cell; the stick must come back before the next step. The camera
        // looks along -Z, so down on the stick is +y on the map (down the screen).
        if (!m_stickXLatch && (left > StickThreshold || right > StickThreshold))
        {
            m_stickXLatch = true;
            m_hoveredCell.x = StepCursor(m_hoveredCell.x, right > left ? 1 : -1);
        }
        else if (m_stickXLatch && left < StickThreshold && right < StickThreshold)
        {
            m_stickXLatch = false;
        }

        if (!m_stickYLatch && (up > StickThreshold || down > StickThreshold))
        {
            m_stickYLatch = true;
            m_hoveredCell.y = StepCursor(m_hoveredCell.y, down > up ? 1 : -1);
        }
        else if (m_stickYLatch && up < StickThreshold && down < StickThreshold)
        {
            m_stickYLatch = false;
        }
    }

    bool GameLayer::KeepPlacingHeld() const
    {
        if (ImGui::GetCurrentContext() == nullptr)
            return false;
        const ImGuiIO& io = ImGui::GetIO();
        return m_gamepadMode ? io.NavInputs[ImGuiNavInput_FocusNext] != 0.0f : io.KeyShift;
    }

    void GameLayer::UpdatePlacementInput()
    {
        const ImGuiIO& io = ImGui::GetIO();
        const int kind = m_shop.GetPlacingKind();
        if (kind == 0 || (io.WantCaptureMouse && !m_gamepadMode))
            return;
        if (io.MouseReleased[1] || (io.NavInputs[ImGuiNavInput_Cancel] != 0.0f && !m_keyboardNavFrame))
            Submit(PlayerCommand{PlayerCommand::Type::Cancel});
        else if (io.MouseReleased[0] && !m_gamepadMode)
            Submit(PlaceCommand(kind));
    }

    bool GameLayer::UpdateSelection()
    {
        const ImGuiIO& io = ImGui::GetIO();
        const GridCell selected = m_shop.GetSelectedTowerCell();
        // A click on a window is the window's: picking follows the mouse under windows too, so
        // without this a click on "Sell Tower" over another tower would select and sell that one.
        if (io.MouseReleased[0] && !m_shop.IsPlacing() && !io.WantCaptureMouse)
        {
            // A click on a tower selects it; a click on the map away from towers and windows
            // closes the menu.
            bool onTower = false;
            for (Handle<Tower> tower : m_world.towers)
                onTower |= tower->gridCell == m_hoveredCell;
            if (onTower)
            {
                if (selected != m_hoveredCell)
                    Submit(PlayerCommand{PlayerCommand::Type::Select, 0, m_hoveredCell});
            }
            else if (m_shop.HasSelection() && selected != m_hoveredCell)
            {
                Submit(PlayerCommand{PlayerCommand::Type::Deselect});
                return false;
            }
        }

        if (!m_shop.HasSelection())
            return false;
        if (io.MouseReleased[1] || m_shop.IsPlacing() || m_camera.moving)
        {
            Submit(PlayerCommand{PlayerCommand::Type::Deselect});
            return false;
        }
        // A menu closed by a command still in the queue is not drawn again.
        return !m_match.HasPendingCommand(PlayerCommand::Type::Deselect) &&
               !m_match.HasPendingCommand(PlayerCommand::Type::Sell);
    }

    void GameLayer::UpdateHudInput()
    {
        const ImGuiIO& io = ImGui::GetIO();

        // One press of Alt toggles once.
        if (!m_altLatch && io.KeyAlt)
        {
            m_altLatch = true;
            m_showDebugInfo = !m_showDebugInfo;
        }
        else if (m_altLatch && !io.KeyAlt)
        {
            m_altLatch = false;
        }

        if (m_shop.GetPlacingKind() != 0 && (!io.WantCaptureMouse || m_gamepadMode))
        {
            if (m_gamepadMode)
                UpdateGamepadCursor();
            UpdatePlacementInput();
        }
    }
}

namespace Zorva
{
    void GameLayer::UpdateHotkeys()
    {
        using namespace ControlInput;
        const Controls& controls = *m_pControls;

        // The press only, never the key's repeat: a held key would flip between pause and play.
        if (Pressed(controls, ControlAction::Speed))
            m_pacer.CycleSpeed();
        if (Pressed(controls, ControlAction::Help))
            m_showHelp = !m_showHelp;
        // A watched replay takes no commands and has its own way out.
        if (m_viewing)
            return;
        if (Pressed(controls, ControlAction::Pause))
            m_pLayerState->SetState(LayerId::Pause);

        const int placing = m_shop.GetPlacingKind();
        const ControlAction buys[] = {ControlAction::BuyArcher, ControlAction::BuyCanon};
        const int kinds[] = {TowerKind::Archer, TowerKind::Canon};
        for (int i = 0; i < 2; ++i)
        {
            if (!Pressed(controls, buys[i]))
                continue;
            // As with the gamepad's buy button: the kind being placed is built on the cursor.
            if (placing == kinds[i])
                Submit(PlaceCommand(kinds[i]));
            else if (m_world.coins >= m_shop.GetTowerPrice(kinds[i]))
                Submit(PlayerCommand{PlayerCommand::Type::Buy, kinds[i]});
        }
        if (placing != 0)
        {
            if (KeyPressed(InputKeys::Enter))
                Submit(PlaceCommand(placing));
            if (Pressed(controls, ControlAction::Cancel))
                Submit(PlayerCommand{PlayerCommand::Type::Cancel});
            UpdateKeyboardCursor();
            return;
        }

        if (Pressed(controls, ControlAction::NextTower))
            SelectNextTower();
        if (!m_shop.HasSelection())
            return;
        const GridCell selected = m_shop.GetSelectedTowerCell();
        if (Pressed(controls, ControlAction::Upgrade) && m_shop.GetSelectedTower().level < 3 &&
            m_world.coins >= m_shop.GetUpgradePrice())
            Submit(PlayerCommand{PlayerCommand::Type::Upgrade, 0, selected});
        else if (Pressed(controls, ControlAction::Sell))
            Submit(PlayerCommand{PlayerCommand::Type::Sell, 0, selected});
        else if (Pressed(controls, ControlAction::TargetPriority))
            Submit(PlayerCommand{PlayerCommand::Type::Target, 0, selected, false,
                                 NextTargetPriority(m_shop.GetSelectedTower().targetPriority)});
        else if (Pressed(controls, ControlAction::Cancel))
            Submit(PlayerCommand{PlayerCommand::Type::Deselect});
    }

    void GameLayer::UpdateKeyboardCursor()
    {
        using namespace ControlInput;
        const Controls& controls = *m_pControls;
        auto stepped = [&](ControlAction action, int arrow) {
            return KeyPressed(controls.Get(action).key, true) || KeyPressed(arrow, true);
        };
        // The camera looks along -Z: up on the screen is -y on the map.
        GridCell cell = m_hoveredCell;
        if (stepped(ControlAction::CameraLeft, InputKeys::Left))
            cell.x = StepCursor(cell.x, -1);
        if (stepped(ControlAction::CameraRight, InputKeys::Right))
            cell.x = StepCursor(cell.x, 1);
        if (stepped(ControlAction::CameraUp, InputKeys::Up))
            cell.y = StepCursor(cell.y, -1);
        if (stepped(ControlAction::CameraDown, InputKeys::Down))
            cell.y = StepCursor(cell.y, 1);
        if (cell != m_hoveredCell)
        {
            m_hoveredCell = cell;
            m_keyCursor = true;
        }
    }

    void GameLayer::SelectNextTower()
    {
        // The towers in the order they stand in the pool: after the selected one, the next;
        // after the last (or with none selected), the first.
        const GridCell selected = m_shop.GetSelectedTowerCell();
        GridCell first{0, 0};
        GridCell next{0, 0};
        bool passed = !m_shop.HasSelection();
        for (Handle<Tower> tower : m_world.towers)
        {
            if (first == GridCell{0, 0})
                first = tower->gridCell;
            if (passed && next == GridCell{0, 0})
                next = tower->gridCell;
            passed |= tower->gridCell == selected;
        }
        if (next == GridCell{0, 0})
            next = first;
        if (next != GridCell{0, 0} && next != selected)
            Submit(PlayerCommand{PlayerCommand::Type::Select, 0, next});
    }

    void GameLayer::DrawHelp()
    {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2(display.x / 2.0f, display.y / 2.0f), 0, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowBgAlpha(0.92f);
        ImGui::Begin("Controls help", nullptr, MenuWindowFlags | ImGuiWindowFlags_NoInputs);
        ImGui::TextUnformatted("Controls (F1 closes)");
        MenuSeparator();
        if (ImGui::BeginTable("bindings", 3, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg))
        {
            ImGui::TableSetupColumn("Action");
            ImGui::TableSetupColumn("Key");
            ImGui::TableSetupColumn("Gamepad");
            ImGui::TableNextRow();
            for (const char* heading : {"Action", "Key", "Gamepad"})
            {
                ImGui::TableNextColumn();
                ImGui::TextDisabled("%s", heading);
            }
            for (int i = 0; i < ControlActionCount; ++i)
            {
                const ControlAction action = static_cast<ControlAction>(i);
                const Binding& binding = m_pControls->Get(action);
                const char* key = KeyName(binding.key);
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(ControlInfoFor(action).label);
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(key ? key : "None");
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(binding.pad == PadButton::None ? "-" : PadButtonName(binding.pad));
            }
            ImGui::EndTable();
        }
        MenuSeparator();
        ImGui::TextUnformatted("Arrow keys: camera; while placing, the cursor (also the camera keys)");
        ImGui::TextUnformatted("Enter or the buy key again: place; hold Shift (RB) to keep placing");
        ImGui::TextUnformatted("Gamepad: left stick moves the cursor, A presses, B cancels");
        ImGui::TextUnformatted("F11: fullscreen   Alt: debug section");
        ImGui::End();
    }
}
