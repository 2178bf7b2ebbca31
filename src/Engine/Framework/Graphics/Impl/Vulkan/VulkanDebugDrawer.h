#pragma once

#include "Engine/Framework/DebugDrawer.h"

namespace Zorva
{
    // Placeholder until the Vulkan debug drawer lands.
    class VulkanDebugDrawer : public DebugDrawer
    {
    public:
        void Init(Window*, GraphicsDevice*) override {}
        void Shutdown() override {}
        void NewFrame() override {}
        void Render() override {}
    };
}
