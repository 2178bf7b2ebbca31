#pragma once

#include "RenderCommand.h"
#include "Vertex.h"

#include <cstdint>

namespace Zorva
{
    class Window;

    // Turns meshes and render commands into GPU work.
    class GraphicsDevice
    {
    public:
        // The window whose device, queue and frame command buffer are used. No GPU work.
        virtual void SetWindow(Window* window) = 0;
        // Builds the scene pipeline; the window is open by now. False, after one console line
        // naming what failed, when it cannot.
        virtual bool Init() = 0;
        virtual void Shutdown() = 0;
        // Uploads a mesh; ids come from one counter starting at 0 and are never released.
        virtual uint32_t CreateMesh(const Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                    uint32_t indexCount) = 0;
        // Binds the scene pipeline, viewport and scissor for the frame's draws.
        virtual void BeginRender() = 0;
        // One indexed draw of the command's mesh into the frame's command buffer.
        virtual void Draw(const RenderCommand& command) = 0;
        // `count` consecutive commands of one mesh, in order; a device may record them as one
        // instanced draw, with the same image as one draw each (the default). The commands
        // live in the engine's queue: nothing may be submitted while they are drawn.
        virtual void DrawRun(const RenderCommand* commands, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
                Draw(commands[i]);
        }
    };
}
