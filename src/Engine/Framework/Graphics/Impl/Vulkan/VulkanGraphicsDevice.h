/*
 * Graphics device that draws nothing. CreateMesh ignores the mesh data and returns ids counting
 * from 0, as the interface requires of one counter.
 */
#pragma once

#include "Engine/Framework/Graphics/GraphicsDevice.h"

namespace Zorva
{
    // Placeholder until the Vulkan device lands.
    class VulkanGraphicsDevice : public GraphicsDevice
    {
    public:
        void SetWindow(Window*) override {}
        void Init() override {}
        void Shutdown() override {}
        uint32_t CreateMesh(const Vertex*, uint32_t, const uint16_t*, uint32_t) override { return m_nextId++; }
        void BeginRender() override {}
        void Draw(const RenderCommand&) override {}

    private:
        uint32_t m_nextId = 0;
    };
}
