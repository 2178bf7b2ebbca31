#pragma once
// FrameTarget: what the window's frames are drawn with, shared with what draws into them.

#include "VulkanDevice.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <vector>

struct GLFWwindow;

namespace Zorva
{
    class CommandQueue;

    // Told around every swap-chain re-creation, with the GPU idle: before, while objects made
    // for the old frames may still be dropped, and after, once the new swap chain exists.
    class SwapchainListener
    {
    public:
        virtual void BeforeSwapchainRecreate() = 0;
        virtual void AfterSwapchainRecreate() = 0;

    protected:
        ~SwapchainListener() = default;
    };

    // What the window's frames are drawn with, shared by the window, which makes it, and by what
    // draws into the frames (the graphics device, the user interface), so that neither needs
    // the window's class. It holds what those build their own objects on; the last holder to
    // let go destroys it, after every pipeline, upload and input hook made on it.
    class FrameTarget
    {
    public:
        static constexpr uint32_t BackBufferCount = 3;

        FrameTarget() = default;
        ~FrameTarget();
        FrameTarget(const FrameTarget&) = delete;
        FrameTarget& operator=(const FrameTarget&) = delete;

        // Destroys what it holds in reverse order of creation: render pass, command queue, the
        // device (with its surface and instance, when this was its last holder), then the GLFW
        // window and the window system.
        void Release();

        void AddSwapchainListener(SwapchainListener* pListener);
        void RemoveSwapchainListener(SwapchainListener* pListener);
        void NotifyBeforeSwapchainRecreate();
        void NotifyAfterSwapchainRecreate();

        GLFWwindow* pWindow = nullptr;
        std::shared_ptr<VulkanDevice> device;
        std::unique_ptr<CommandQueue> commandQueue;
        VkRenderPass renderPass = VK_NULL_HANDLE;
        // The command buffer recorded this frame, inside the render pass; null when the frame is
        // skipped (the window is minimised or has no swap chain), so nothing may be recorded.
        VkCommandBuffer commandBuffer = VK_NULL_HANDLE;

    private:
        std::vector<SwapchainListener*> m_listeners;
    };
}
