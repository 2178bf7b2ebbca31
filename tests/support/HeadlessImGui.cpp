#include "HeadlessImGui.h"

namespace Zorva::Test
{
    HeadlessImGui::HeadlessImGui(float width, float height)
    {
        m_pContext = ImGui::CreateContext();
        ImGui::SetCurrentContext(m_pContext);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }

    HeadlessImGui::~HeadlessImGui() { ImGui::DestroyContext(m_pContext); }

    void HeadlessImGui::BeginFrame(float dt)
    {
        IO().DeltaTime = dt;
        ImGui::NewFrame();
    }

    void HeadlessImGui::EndFrame()
    {
        ImGui::Render();
    }
}
