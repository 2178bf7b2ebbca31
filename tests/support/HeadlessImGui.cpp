/*
 * Sets up a user-interface context with no window or GPU, sized to the given display. The
 * constructor makes the context current, maps the navigation keys, applies any scale and builds
 * the font atlas. BeginFrame and EndFrame then wrap each frame, and the destructor destroys the
 * context.
 */
#include "HeadlessImGui.h"

#include "Engine/InterfaceScale.h"
#include "Zorvigil/Controls/InputKeys.h"

namespace Zorva::Test
{
    HeadlessImGui::HeadlessImGui(float width, float height, float scale)
    {
        m_pContext = ImGui::CreateContext();
        ImGui::SetCurrentContext(m_pContext);
        ImGuiIO& io = ImGui::GetIO();
        // No ini file, so window positions are neither loaded from nor saved to disk between
        // tests.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        // The keys the library's keyboard navigation reads, at the window library's codes, as
        // its GLFW backend maps them.
        io.KeyMap[ImGuiKey_Tab] = InputKeys::Tab;
        io.KeyMap[ImGuiKey_LeftArrow] = InputKeys::Left;
        io.KeyMap[ImGuiKey_RightArrow] = InputKeys::Right;
        io.KeyMap[ImGuiKey_UpArrow] = InputKeys::Up;
        io.KeyMap[ImGuiKey_DownArrow] = InputKeys::Down;
        io.KeyMap[ImGuiKey_PageUp] = InputKeys::PageUp;
        io.KeyMap[ImGuiKey_PageDown] = InputKeys::PageDown;
        io.KeyMap[ImGuiKey_Home] = InputKeys::Home;
        io.KeyMap[ImGuiKey_End] = InputKeys::End;
        io.KeyMap[ImGuiKey_Insert] = InputKeys::Insert;
        io.KeyMap[ImGuiKey_Delete] = InputKeys::Delete;
        io.KeyMap[ImGuiKey_Backspace] = InputKeys::Backspace;
        io.KeyMap[ImGuiKey_Space] = InputKeys::Space;
        io.KeyMap[ImGuiKey_Enter] = InputKeys::Enter;
        io.KeyMap[ImGuiKey_Escape] = InputKeys::Escape;
        if (scale != 1.0f)
            ApplyUiScale(scale);
        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        // NewFrame asserts that the font atlas is built. Building it here satisfies that, and the
        // returned pixels go unused because nothing is uploaded.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }

    HeadlessImGui::~HeadlessImGui() { ImGui::DestroyContext(m_pContext); }

    void HeadlessImGui::BeginFrame(float dt)
    {
        // NewFrame reads DeltaTime for timers and key repeat, so it is set before each frame.
        IO().DeltaTime = dt;
        ImGui::NewFrame();
    }

    void HeadlessImGui::EndFrame()
    {
        // Render closes the frame and produces draw data that nothing draws; a frame must be
        // closed before the next NewFrame.
        ImGui::Render();
    }
}
