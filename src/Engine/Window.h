#pragma once

#include <cstdint>

#include <glm/vec4.hpp>

namespace Zorva
{
    // The one operating-system window together with its render device. Frame order:
    // BeginFrame, PollEvents, (scene and user interface recorded), Present.
    class Window
    {
    public:
        virtual ~Window() = default;

        // Opens the window and its render device; false when either cannot be created.
        virtual bool Init(const char* title, int width, int height, bool fullscreen, bool vsync) = 0;
        // Back buffer becomes a render target, cleared to the clear colour; depth to 1.0.
        virtual void BeginFrame() = 0;
        // Window-system events; input reaches the user-interface library here.
        virtual void PollEvents() = 0;
        // Submits and presents the frame, then follows a framebuffer size change.
        virtual void Present() = 0;
        // Drains the GPU and closes the window. Only after a successful Init.
        virtual void Shutdown() = 0;
        // True until the window has been asked to close.
        virtual bool IsOpen() = 0;
        // Asks the window to close, as the user closing it would: IsOpen turns false and the
        // frame loop ends after the current frame.
        virtual void RequestClose() {}
        // Switches between fullscreen on the primary monitor and the window it was before.
        virtual void SetFullscreen(bool) {}

        void SetClearColor(const glm::vec4& color)
        {
            m_clearColor[0] = color.r;
            m_clearColor[1] = color.g;
            m_clearColor[2] = color.b;
            m_clearColor[3] = color.a;
        }
        int32_t GetWidth() const { return m_width; }
        int32_t GetHeight() const { return m_height; }

    protected:
        int32_t m_width = 0;
        int32_t m_height = 0;
        bool m_vsync = false;
        float m_clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
}
