#pragma once

// Drives a headless user interface the way a player would: finds a label on screen, moves the
// mouse over it, presses and releases in separate frames, holds keys and gamepad inputs. After
// every frame the text and the solid rectangles that were drawn are read back. The frame itself
// (a menu, the whole screen, a match) is the owner's: a function of the frame time that runs
// one user-interface frame in the current context.

#include "ScreenText.h"

#include <imgui.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Zorva::Test
{
    // How a click is paced: what the frames after it and the mouse do.
    struct ClickPacing
    {
        // Frames run after the release: a command given by a click applies in the next step,
        // and auto-sized windows take the size of new content one frame after that.
        int framesAfter = 0;
        // Frames waited for a label that is not shown yet: a window shown for the first time
        // stays hidden in that frame while it measures itself.
        int framesToAppear = 0;
        // Whether the mouse goes to `rest` after the release, off the button it pressed.
        bool restAfter = false;
        // Where the mouse is away from every window (for reading a button's resting colour).
        ImVec2 rest = ImVec2(1.0f, 1.0f);
    };

    class UiDriver
    {
    public:
        static constexpr float Dt = 1.0f / 60.0f;

        UiDriver(std::function<void(float)> frame, ClickPacing pacing, float dt = Dt)
            : m_frame(std::move(frame)), m_pacing(pacing), m_dt(dt)
        {
        }

        // One frame; the gamepad inputs held with HoldNav are fed in first, as the backend does
        // every frame (the library clears them at the end of each frame).
        void Frame() { Frame(m_dt); }
        void Frame(float dt)
        {
            FrameOf([&] { m_frame(dt); });
        }

        // One frame run by `run` in place of the owner's frame, fed and read back the same way.
        template <typename TRun>
        void FrameOf(TRun&& run)
        {
            ImGuiIO& io = IO();
            for (int i = 0; i < ImGuiNavInput_COUNT; ++i)
                if (m_nav[i] != 0.0f)
                    io.NavInputs[i] = m_nav[i];
            run();
            m_text.Read();
        }

        void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
                Frame();
        }
        void Frames(int count, float dt)
        {
            for (int i = 0; i < count; ++i)
                Frame(dt);
        }

        // [SECTION] Mouse

        void MoveMouse(ImVec2 p)
        {
            IO().MousePos = p;
            Frame();
        }

        // Off every window, one frame.
        void MoveMouseAway() { MoveMouse(m_pacing.rest); }

        // Press in one frame, release in the next: buttons act on the release.
        void ClickAt(ImVec2 p, int button = 0)
        {
            IO().MousePos = p;
            IO().MouseDown[button] = true;
            Frame();
            IO().MouseDown[button] = false;
            Frame();
            Frames(m_pacing.framesAfter);
            if (m_pacing.restAfter)
                IO().MousePos = m_pacing.rest;
        }

        // Clicks the middle of `label` (see Locate); false when it is not shown.
        bool Click(const std::string& label, int button = 0)
        {
            for (int i = 0; i < m_pacing.framesToAppear && !Shows(label); ++i)
                Frame();
            ScreenTextRun run;
            if (!Locate(label, run))
                return false;
            ClickAt(run.Centre(), button);
            return true;
        }

        // [SECTION] Keyboard and gamepad

        void HoldKey(int key, bool down) { IO().KeysDown[key] = down; }
        void HoldShift(bool down) { IO().KeyShift = down; }
        void HoldAlt(bool down) { IO().KeyAlt = down; }
        // Held for one frame, then released for one.
        void PressKey(int key)
        {
            HoldKey(key, true);
            Frame();
            HoldKey(key, false);
            Frame();
        }

        // Characters typed into the text field being edited, one a frame.
        void Type(const std::string& text)
        {
            for (char c : text)
            {
                IO().AddInputCharacter(static_cast<unsigned char>(c));
                Frame();
            }
        }

        void HoldNav(int input, float value) { m_nav[input] = value; }
        void ReleaseNav()
        {
            for (float& value : m_nav)
                value = 0.0f;
        }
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

        // Finds `text` on screen with its own box: a whole run reading exactly `text` first, else
        // the first run holding it as whole words (texts drawn side by side at a whole number of
        // spaces apart read as one run).
        bool Locate(const std::string& text, ScreenTextRun& found) const
        {
            if (const ScreenTextRun* pExact = m_text.Find(text))
            {
                found = *pExact;
                return true;
            }
            for (const ScreenTextRun& run : m_text.Runs())
            {
                for (size_t at = run.text.find(text); at != std::string::npos; at = run.text.find(text, at + 1))
                {
                    if (!WholeWords(run.text, at, text.size()))
                        continue;
                    const float advance = (run.max.x - run.min.x) / static_cast<float>(run.text.size());
                    found.text = text;
                    found.min = ImVec2(run.min.x + advance * static_cast<float>(at), run.min.y);
                    found.max = ImVec2(run.min.x + advance * static_cast<float>(at + text.size()), run.max.y);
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
                for (size_t at = run.text.find(text); at != std::string::npos; at = run.text.find(text, at + 1))
                    count += WholeWords(run.text, at, text.size()) ? 1 : 0;
            return count;
        }

        bool Shows(const std::string& text) const
        {
            ScreenTextRun run;
            return Locate(text, run);
        }

        // The frame colour of the button whose label is at `run`, with the mouse away from every
        // window; 0 when no frame is drawn under it.
        ImU32 ButtonColour(const ScreenTextRun& run)
        {
            MoveMouseAway();
            const ScreenRect* pRect = m_text.RectAt(run.Centre());
            return pRect ? pRect->colour : 0;
        }

        // The same for the button labelled `label`, found after the mouse moved away.
        ImU32 ButtonColour(const std::string& label)
        {
            MoveMouseAway();
            ScreenTextRun run;
            if (!Locate(label, run))
                return 0;
            const ScreenRect* pRect = m_text.RectAt(run.Centre());
            return pRect ? pRect->colour : 0;
        }

        // Solid axis-aligned rectangles of one colour drawn in the last frame (progress-bar fills,
        // highlight rectangles, minimap squares), in drawing order, textured or not.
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

    private:
        static bool WholeWords(const std::string& line, size_t at, size_t length)
        {
            const size_t end = at + length;
            return (at == 0 || line[at - 1] == ' ') && (end == line.size() || line[end] == ' ');
        }

        std::function<void(float)> m_frame;
        ClickPacing m_pacing;
        float m_dt;
        ScreenText m_text;
        float m_nav[ImGuiNavInput_COUNT] = {};
    };
}
