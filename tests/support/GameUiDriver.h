#pragma once

// A headless match played through its windows, the way a player would (see UiDriver): the
// mouse moves to where a cell or a label is drawn, buttons are pressed and released in separate
// frames, keys and gamepad inputs are held for as many frames as asked.

#include "MatchDriver.h"
#include "UiDriver.h"

#include "Zorvigil/Controls/InputKeys.h"
#include "Zorvigil/Scene/Picking.h"

#include <imgui.h>

#include <ostream>

namespace Zorva
{
    // Cells read as (x, y) in test names and failures.
    inline void PrintTo(GridCell c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }
}

namespace Zorva::Test
{
    // A button the player may press, and one greyed out as the game draws a refused choice.
    inline ImU32 LiveButton() { return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Button]); }
    inline ImU32 GreyedButton() { return ImGui::ColorConvertFloat4ToU32(ImVec4(0.5f, 0.5f, 0.5f, 0.5f)); }

    // A click gives the match a command, applied in the next step; the mouse rests over the
    // middle of the display, where the world is and no window is.
    inline ClickPacing MatchClickPacing(float displayWidth, float displayHeight)
    {
        ClickPacing pacing;
        pacing.framesAfter = 2;
        pacing.rest = ImVec2(displayWidth / 2.0f, displayHeight / 2.0f);
        return pacing;
    }

    class GameUiDriver : public UiDriver
    {
    public:
        explicit GameUiDriver(int portalMask = 16, float displayWidth = 1024.0f, float displayHeight = 768.0f,
                              float uiScale = 1.0f)
            : UiDriver([this](float) { m_match.Step(); }, MatchClickPacing(displayWidth, displayHeight)),
              m_match(displayWidth, displayHeight, uiScale)
        {
            ImGuiIO& io = IO();
            // As the main menu and the GLFW backend leave them with a gamepad plugged in.
            io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
            io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
            io.MousePos = ImVec2(displayWidth / 2.0f, displayHeight / 2.0f);
            m_match.Start(7, MatchLength::TwoWaves, portalMask);
            // Auto-sized windows stay hidden in their first frame while they measure themselves;
            // the camera's matrices exist from the first update.
            Frames(2);
        }

        // One frame as the game runs it: the layer's fixed steps from frameTime.
        void GameFrame(float frameTime)
        {
            FrameOf([&] { m_match.Frame(frameTime); });
        }

        // Where the centre of a cell is drawn with the camera of the last frame.
        ImVec2 CellPixel(GridCell cell)
        {
            glm::vec2 pixel(0.0f);
            WorldToScreen(m_match.Cam(), CellToWorld(cell), glm::vec2(IO().DisplaySize.x, IO().DisplaySize.y), pixel);
            return ImVec2(pixel.x, pixel.y);
        }

        void HoverCell(GridCell cell) { MoveMouse(CellPixel(cell)); }
        void ClickCell(GridCell cell, int button = 0) { ClickAt(CellPixel(cell), button); }

        // Starts placing through the buy button, then clicks the cell.
        bool BuyAndPlace(const char* buyLabel, GridCell cell)
        {
            if (!Click(buyLabel))
                return false;
            ClickCell(cell);
            return true;
        }

        Tower* TowerAt(GridCell cell) { return m_match.TowerAt(cell); }
        MatchDriver& Match() { return m_match; }
        GameLayer& Layer() { return m_match.Layer(); }
        Zorva::Match& Game() { return m_match.Game(); }
        const TowerShop& Shop() const { return m_match.Shop(); }
        GameWorld& World() { return m_match.World(); }
        Camera& Cam() { return m_match.Cam(); }
        void Command(const PlayerCommand& command) { m_match.Command(command); }
        bool Select(GridCell cell) { return m_match.Select(cell); }

    private:
        MatchDriver m_match;
    };
}
