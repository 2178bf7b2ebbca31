#pragma once

// A headless match played through its windows, the way a player would: the mouse moves to
// where a cell or a label is drawn, buttons are pressed and released in separate frames,
// keys and gamepad inputs are held for as many frames as asked. After every frame the text
// and the solid rectangles the user interface drew are read back.

#include "MatchDriver.h"
#include "ScreenText.h"

#include "Zorvigil/Game/InputKeys.h"
#include "Zorvigil/Game/Picking.h"

#include <imgui.h>

#include <cstring>
#include <string>
#include <vector>

namespace Zorva::Test
{
    class GameUiDriver
    {
    public:
        static constexpr float Dt = 1.0f / 64.0f;

        explicit GameUiDriver(int portalMask = 16, float displayWidth = 1024.0f, float displayHeight = 768.0f)
            : m_match(displayWidth, displayHeight)
        {
            ImGuiIO& io = IO();
            // As the main menu and the GLFW backend leave them with a gamepad plugged in.
            io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
            io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
            io.MousePos = ImVec2(displayWidth / 2.0f, displayHeight / 2.0f);
            m_match.Start(7, 3, portalMask);
            // Auto-sized windows stay hidden in their first frame while they measure themselves;
            // the camera's matrices exist from the first update.
            Frames(2);
        }

        // One frame; the gamepad inputs held with HoldNav are fed in first, as the backend does
        // every frame (the library clears them at the end of each frame).
        void Frame(float dt = Dt)
        {
            std::memcpy(IO().NavInputs, m_nav, sizeof m_nav);
            m_match.Step(dt);
            m_text.Read();
        }

        void Frames(int count, float dt = Dt)
        {
            for (int i = 0; i < count; ++i)
                Frame(dt);
        }

        // One frame as the game runs it: the layer's fixed steps from frameTime.
        void GameFrame(float frameTime)
        {
            std::memcpy(IO().NavInputs, m_nav, sizeof m_nav);
            m_match.Frame(frameTime);
            m_text.Read();
        }

        // [SECTION] Mouse

        void MoveMouse(ImVec2 p)
        {
            IO().MousePos = p;
            Frame();
        }

        // Press in one frame, release in the next: buttons act, and the game reads the release.
        void ClickAt(ImVec2 p, int button = 0)
        {
            IO().MousePos = p;
            IO().MouseDown[button] = true;
            Frame();
            IO().MouseDown[button] = false;
            Frame();
            // The next step applies the command the click gave; auto-sized windows take the
            // size of new content one frame after that.
            Frame();
            Frame();
        }

        // Clicks the middle of the first text reading `label`; false when none is shown.
        bool Click(const std::string& label, int button = 0)
        {
            ScreenTextRun run;
            if (!Locate(label, run))
                return false;
            ClickAt(run.Centre(), button);
            return true;
        }

        // Where the centre of a cell is drawn with the camera of the last frame.
        ImVec2 CellPixel(GridCell cell)
        {
            glm::vec2 pixel(0.0f);
            WorldToScreen(World().camera, CellToWorld(cell), glm::vec2(IO().DisplaySize.x, IO().DisplaySize.y), pixel);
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

        // [SECTION] Keyboard and gamepad

        void HoldKey(int key, bool down) { IO().KeysDown[key] = down; }
        void HoldShift(bool down) { IO().KeyShift = down; }
        void HoldAlt(bool down) { IO().KeyAlt = down; }

        void HoldNav(int input, float value) { m_nav[input] = value; }
        void ReleaseNav() { std::memset(m_nav, 0, sizeof m_nav); }
        // Held for one frame, then released for one.
        void PressNav(int input)
        {
            HoldNav(input, 1.0f);
            Frame();
            HoldNav(input, 0.0f);
            Frame();
        }

        // [SECTION] What the player sees

        const ScreenText& Text() const { return m_text; }

        // Finds `text` as whole words in one line of text on screen (texts drawn side by side at a
        // whole number of spaces apart read as one line), with its own box.
        bool Locate(const std::string& text, ScreenTextRun& found) const
        {
            for (const ScreenTextRun& run : m_text.Runs())
            {
                for (size_t at = run.text.find(text); at != std::string::npos; at = run.text.find(text, at + 1))
                {
                    const size_t end = at + text.size();
                    if ((at > 0 && run.text[at - 1] != ' ') || (end < run.text.size() && run.text[end] != ' '))
                        continue;
                    const float advance = (run.max.x - run.min.x) / static_cast<float>(run.text.size());
                    found.text = text;
                    found.min = ImVec2(run.min.x + advance * static_cast<float>(at), run.min.y);
                    found.max = ImVec2(run.min.x + advance * static_cast<float>(end), run.max.y);
                    return true;
                }
            }
            return false;
        }

        // How many times `text` is shown as whole words.
        int Count(const std::string& text) const
        {
            int count = 0;
            for (const ScreenTextRun& run : m_text.Runs())
            {
                for (size_t at = run.text.find(text); at != std::string::npos; at = run.text.find(text, at + 1))
                {
                    const size_t end = at + text.size();
                    if ((at == 0 || run.text[at - 1] == ' ') && (end == run.text.size() || run.text[end] == ' '))
                        ++count;
                }
            }
            return count;
        }

        bool Shows(const std::string& text) const
        {
            ScreenTextRun run;
            return Locate(text, run);
        }

        // The frame colour of the button labelled `label`, with the mouse away from every window.
        ImU32 ButtonColour(const std::string& label)
        {
            MoveMouse(ImVec2(IO().DisplaySize.x / 2.0f, IO().DisplaySize.y / 2.0f));
            ScreenTextRun run;
            if (!Locate(label, run))
                return 0;
            const ScreenRect* pRect = m_text.RectAt(run.Centre());
            return pRect ? pRect->colour : 0;
        }

        // Solid axis-aligned rectangles of one colour drawn in the last frame (progress-bar fills,
        // highlight rectangles, minimap squares), in drawing order.
        std::vector<ScreenRect> RectsOfColour(ImU32 colour) const
        {
            std::vector<ScreenRect> found;
            const ImDrawData* pData = ImGui::GetDrawData();
            if (pData == nullptr)
                return found;
            for (int list = 0; list < pData->CmdListsCount; ++list)
            {
                const ImVector<ImDrawVert>& vtx = pData->CmdLists[list]->VtxBuffer;
                for (int i = 0; i + 3 < vtx.Size; ++i)
                {
                    const ImVec2 a = vtx[i].pos;
                    const ImVec2 c = vtx[i + 2].pos;
                    bool same = true;
                    for (int k = 0; k < 4; ++k)
                        same = same && vtx[i + k].col == colour;
                    if (same && vtx[i + 1].pos.x == c.x && vtx[i + 1].pos.y == a.y && vtx[i + 3].pos.x == a.x &&
                        vtx[i + 3].pos.y == c.y && c.x > a.x && c.y > a.y)
                    {
                        found.push_back({a, c, colour});
                        i += 3;
                    }
                }
            }
            return found;
        }

        ImGuiIO& IO() { return ImGui::GetIO(); }
        MatchDriver& Match() { return m_match; }
        GameLayer& Layer() { return m_match.Layer(); }
        GameWorld& World() { return m_match.World(); }

    private:
        MatchDriver m_match;
        ScreenText m_text;
        float m_nav[ImGuiNavInput_COUNT] = {};
    };
}
