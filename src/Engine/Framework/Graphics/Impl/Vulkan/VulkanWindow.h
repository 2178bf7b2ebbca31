#pragma once

#include "Engine/Framework/Window.h"

namespace Zorva
{
    // Placeholder until the Vulkan window lands: Init reports that no renderer exists.
    class VulkanWindow : public Window
    {
    public:
        bool Init(const char* title, int width, int height, bool fullscreen, bool vsync) override;
        void BeginFrame() override {}
        void PollEvents() override {}
        void Present() override {}
        void Shutdown() override {}
        bool IsOpen() override { return false; }
    };
}
