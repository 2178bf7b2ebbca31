#pragma once

#include "CommandQueue.h"
#include "RenderTargets.h"
#include "Swapchain.h"
#include "VulkanDevice.h"

#include "Engine/Window.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

namespace Zorva
{
    // The GLFW window and its Vulkan presentation: device, command queue, a swap chain of three
    // back buffers, a 32-bit float depth buffer and the one render pass every frame records into
    // (scene first, then the user interface).
    // The shader files the window reads, relative to the working directory.

    class VulkanWindow : public Window
    {
    public:
        static constexpr uint32_t kBackBufferCount = 3;

        // The finished frame as 8-bit RGBA, top row first.
        struct FrameCapture
        {
            uint32_t width = 0;
            uint32_t height = 0;
            std::vector<uint8_t> rgba;
        };

        VulkanWindow() = default;
        ~VulkanWindow() override;

        // Also reads "Scene.vert.spv" and "Scene.frag.spv" from the shader folder: a failure
        // here is one console line and false, before any window opens.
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

        // Where Init reads the two shader files; "." until set.
        void SetShaderFolder(const char* folder) { m_shaderFolder = folder && folder[0] ? folder : "."; }

        GLFWwindow* GetGLFWWindow() const { return m_pWindow; }
        std::shared_ptr<VulkanDevice> GetDevice() const { return m_device; }
        CommandQueue* GetCommandQueue() const { return m_pCommandQueue; }
        // The command buffer recorded this frame, inside the render pass; null when the frame is skipped
        // (the window is minimised or has no swap chain), so nothing may be recorded.
        VkCommandBuffer GetCommandBuffer() const { return m_frameActive ? m_commandBuffer : VK_NULL_HANDLE; }
        // The frame slot being recorded (0 .. kBackBufferCount - 1): the GPU has finished the
        // slot's previous frame, so per-frame data kept per slot may be written again.
        uint32_t GetFrameIndex() const { return m_frameIndex; }
        // Counts the frames begun with a command buffer.
        uint64_t GetFrameNumber() const { return m_frameNumber; }
        VkRenderPass GetRenderPass() const { return m_renderTargets.GetRenderPass(); }
        // The size of the back buffers being drawn into.
        VkExtent2D GetRenderExtent() const { return m_swapchain.extent; }
        // The largest render size the device allows: its image, framebuffer and viewport limits.
        VkExtent2D GetMaxRenderExtent() const;
        const std::vector<uint32_t>& GetVertexShaderCode() const { return m_vertexShaderCode; }
        const std::vector<uint32_t>& GetFragmentShaderCode() const { return m_fragmentShaderCode; }
        std::string GetVertexShaderPath() const { return m_shaderFolder + "/Scene.vert.spv"; }
        std::string GetFragmentShaderPath() const { return m_shaderFolder + "/Scene.frag.spv"; }

        // The user-interface renderer's descriptor pool. While one is set, a resize drops and
        // rebuilds the renderer's device objects (the pool is reset in between, as the rebuild
        // allocates its descriptor set again) and uploads the fonts anew.
        void SetUserInterfacePool(VkDescriptorPool pool) { m_userInterfacePool = pool; }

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
        // In VulkanWindowCapture.cpp.
        void RecordCapture();
        void ReadCapture();
        void Release();

        GLFWwindow* m_pWindow = nullptr;
        std::string m_shaderFolder = ".";
        int m_windowedRect[4] = {0, 0, 0, 0}; // x, y, width, height before going fullscreen
        VkSurfaceKHR m_surface = VK_NULL_HANDLE;
        std::shared_ptr<VulkanDevice> m_device;
        CommandQueue* m_pCommandQueue = nullptr;
        std::vector<uint32_t> m_vertexShaderCode;
        std::vector<uint32_t> m_fragmentShaderCode;

        // Frames are counted round the three back buffers, in submission order: Vulkan may hand
        // the images out in any order, but what the wait after presenting must guarantee is that
        // at most two frames are in flight while the third is recorded.
        uint64_t m_frameTimelineValues[kBackBufferCount] = {};
        VkSemaphore m_imageAcquired[kBackBufferCount] = {};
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

        VkDescriptorPool m_userInterfacePool = VK_NULL_HANDLE;

        FrameCapture* m_pCapture = nullptr;
        VulkanBuffer m_captureBuffer;
        uint64_t m_captureTimelineValue = 0;
    };
}
