#pragma once

// A user-interface context with no window or GPU: the font atlas is built on the CPU and
// input is set through the library's I/O state, as the GLFW backend would set it.

#include <imgui.h>

namespace Zorva::Test
{
    class HeadlessImGui
    {
    public:
        // `scale`: the interface scale, with its font and style sizes, as the game applies it.
        explicit HeadlessImGui(float width = 1920.0f, float height = 1080.0f, float scale = 1.0f);
        ~HeadlessImGui();

        HeadlessImGui(const HeadlessImGui&) = delete;
        HeadlessImGui& operator=(const HeadlessImGui&) = delete;

        ImGuiIO& IO() { return ImGui::GetIO(); }

        // ImGui::NewFrame with a fixed frame time. Widget calls go between Begin and End.
        void BeginFrame(float dt = 1.0f / 60.0f);
        void EndFrame();

        // Runs `frame` once per frame for the given number of frames.
        template <typename TFrame>
        void Frames(int count, TFrame&& frame)
        {
            for (int i = 0; i < count; ++i)
            {
                BeginFrame();
                frame();
                EndFrame();
            }
        }

        void SetMouse(float x, float y) { IO().MousePos = ImVec2(x, y); }
        void SetMouseDown(bool down) { IO().MouseDown[0] = down; }
        void SetKeyDown(int key, bool down) { IO().KeysDown[key] = down; }

    private:
        ImGuiContext* m_pContext;
    };
}
