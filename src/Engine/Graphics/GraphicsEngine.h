#pragma once

#include "GraphicsDevice.h"
#include "RenderCommand.h"
#include "Vertex.h"

#include <cstdint>
#include <vector>

namespace Zorva
{
    class Window;

    // The only rendering object the engine and the game talk to. Collects the frame's
    // render commands and draws them, in submission order, once per frame.
    class GraphicsEngine
    {
    public:
        // Uses a device made elsewhere (tests give a recording device).
        void SetDevice(GraphicsDevice* pDevice) { m_pDevice = pDevice; }

        // Pipeline and the built-in cube, which as the first mesh gets id 0. False when the device
        // cannot build its pipeline (it has said why); nothing is created then.
        bool Init();
        void Shutdown();

        GraphicsDevice* GetDevice() const { return m_pDevice; }

        uint32_t CreateMesh(const Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount);
        uint32_t GetPrimitiveMeshId(Primitive primitive) const;

        GraphicsEngine() { m_renderQueue.reserve(InitialQueueCapacity); }

        void BeginFrame() {}
        // The queue keeps its storage from frame to frame: it grows only past the busiest
        // frame so far, so a frame in play allocates nothing.
        void Submit(const RenderCommand& command) { m_renderQueue.push_back(command); }
        void Render();
        size_t GetQueueCapacity() const { return m_renderQueue.capacity(); }

        // The built-in cube: a 2 x 2 x 2 white cube centred at the origin.
        static const Vertex s_cubeVertices[24];
        static const uint16_t s_cubeIndices[36];

    private:
        static constexpr size_t InitialQueueCapacity = 4096;

        GraphicsDevice* m_pDevice = nullptr;
        std::vector<RenderCommand> m_renderQueue; // drained front to back, then cleared
        uint32_t m_cubeMeshId = 0;
    };
}
