#pragma once

#include "CommandQueue.h"
#include "FrameTarget.h"
#include "RenderTargets.h"
#include "Swapchain.h"
#include "VulkanDevice.h"

#include "Engine/Window.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct GLFWwindow;

namespace Zorva
{
    // The GLFW window and its Vulkan presentation: a swap chain of three back buffers, a 32-bit
    // float depth buffer and framebuffers for the frame target's render pass, which every frame
    // records into (scene first, then the user interface). The frame target (device, command
    // queue, render pass, GLFW window) is shared with what draws into the frames; the window
    // tells its swap-chain listeners when the swap chain is re-created.

    class VulkanWindow : public Window
    {
    public:
        static constexpr uint32_t BackBufferCount = FrameTarget::BackBufferCount;

        // The finished frame as 8-bit RGBA, top row first.
        struct FrameCapture
        {
            uint32_t width = 0;
            uint32_t height = 0;
            std::vector<uint8_t> rgba;
        };

        VulkanWindow();
        ~VulkanWindow() override;

        // Runs the start-up check first: when it fails, nothing opens.
        bool Init(const char* title, int width, int height, bool fullscreen, bool vsync) override;
        void BeginFrame() override;
        void PollEvents() override;
        void Present() override;
        void Shutdown() override;
        bool IsOpen() override;
        void RequestClose() override;
        // Borderless fullscreen at the primary monitor's current mode, and back to the window's
        // last place and size.
        void SetFullscreen(bool fullscreen) override;

        // Run by Init before the window system starts; false (after its own console line) ends
        // Init with nothing opened.
        void SetStartupCheck(std::function<bool()> check) { m_startupCheck = std::move(check); }

        // Made with the window and filled by Init; Shutdown lets go of the window's share.
        std::shared_ptr<FrameTarget> GetFrameTarget() const { return m_frames; }
        GLFWwindow* GetGLFWWindow() const { return m_pWindow; }
        std::shared_ptr<VulkanDevice> GetDevice() const { return m_device; }
        // The command buffer recorded this frame, inside the render pass; null when the frame is skipped
        // (the window is minimised or has no swap chain), so nothing may be recorded.
        VkCommandBuffer GetCommandBuffer() const { return m_frameActive ? m_commandBuffer : VK_NULL_HANDLE; }
        // The frame slot being recorded (0 .. BackBufferCount - 1): the GPU has finished the
        // slot's previous frame, so per-frame data kept per slot may be written again.
        uint32_t GetFrameIndex() const { return m_frameIndex; }
        // Counts the frames begun with a command buffer.
        uint64_t GetFrameNumber() const { return m_frameNumber; }
        // The size of the back buffers being drawn into.
        VkExtent2D GetRenderExtent() const { return m_swapchain.extent; }
        // The largest render size the device allows: its image, framebuffer and viewport limits.
        VkExtent2D GetMaxRenderExtent() const;

        // Test seam: the next Present copies its finished frame into `pCapture`.
        void CaptureNextFrame(FrameCapture* pCapture) { m_pCapture = pCapture; }

    private:
        // Each of these prints one line and returns false when a Vulkan object cannot be made.
        bool InitRenderDevice(const char* title);
        void ClampWindowToDevice();
        bool CreateSwapChain(int width, int height);
        bool UpdateRenderTargetViews();
        void ReleaseBackBuffers();
        bool ResizeSwapChain(int width, int height);
        bool ResizeDepthBuffer(int width, int height);
        bool UpdateFramebuffers();
        void Resize(int width, int height, bool log);
        void SetFrameActive(bool active);
        // In VulkanWindowCapture.cpp.
        void RecordCapture();
        void ReadCapture();
        // Destroys what the window made for itself, in reverse order of creation; the frame
        // target is left to its holders.
        void Release();

        std::function<bool()> m_startupCheck;
        std::shared_ptr<FrameTarget> m_frames;
        GLFWwindow* m_pWindow = nullptr; // the frame target's, while the window holds it
        int m_windowedRect[4] = {0, 0, 0, 0}; // x, y, width, height before going fullscreen
        VkSurfaceKHR m_surface = VK_NULL_HANDLE; // owned by the device
        std::shared_ptr<VulkanDevice> m_device;
        CommandQueue* m_pCommandQueue = nullptr; // the frame target's

        // Frames are counted round the three back buffers, in submission order: Vulkan may hand
        // the images out in any order, but what the wait after presenting must guarantee is that
        // at most two frames are in flight while the third is recorded.
        uint64_t m_frameTimelineValues[BackBufferCount] = {};
        VkSemaphore m_imageAcquired[BackBufferCount] = {};
        uint32_t m_frameIndex = 0;
        uint64_t m_frameNumber = 0;

        Swapchain m_swapchain;
        VkSurfaceFormatKHR m_surfaceFormat{};
        VkPresentModeKHR m_presentMode = VK_PRESENT_MODE_FIFO_KHR;
        bool m_swapChainStale = false;
        int m_failedWidth = 0; // the last size whose render targets could not be made
        int m_failedHeight = 0;

        RenderTargets m_renderTargets;

        VkCommandBuffer m_commandBuffer = VK_NULL_HANDLE;
        uint32_t m_imageIndex = 0;
        bool m_frameActive = false;

        FrameCapture* m_pCapture = nullptr;
        VulkanBuffer m_captureBuffer;
        uint64_t m_captureTimelineValue = 0;
    };
}
