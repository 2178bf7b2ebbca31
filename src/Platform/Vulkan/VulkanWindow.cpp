// VulkanWindow: the GLFW window and its Vulkan presentation.
//
// [SECTION] Start-up and shut-down
// [SECTION] Frame
// [SECTION] Swap chain and render targets (themselves in Swapchain.cpp and RenderTargets.cpp)
// [SECTION] Resize
// The frame capture for tests: VulkanWindowCapture.cpp

#include "VulkanWindow.h"

#include "Swapchain.h"
#include "Engine/Core/Log.h"

#define GLFW_INCLUDE_NONE
#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>

namespace Zorva
{
    namespace
    {
        // GLFW errors are dropped rather than printed: each call that can fail is checked by its
        // result here, and a failure gets one Log line of its own.
        void IgnoreGlfwError(int, const char*) {}
        // A key callback that does nothing, set as soon as the window exists, so the window has a
        // key callback before the user interface installs its own.
        void IgnoreKey(GLFWwindow*, int, int, int, int) {}
    }

    // The frame target is shared with the graphics device and the user interface, so it can
    // outlive this window's own objects.
    VulkanWindow::VulkanWindow() : m_frames(std::make_shared<FrameTarget>()) {}

    // Release only destroys device objects while a device is still held, so destruction after
    // Shutdown or after a failed Init does nothing more.
    VulkanWindow::~VulkanWindow() { Release(); }

    // -----------------------------------------------------------------------------------------
    // [SECTION] Start-up and shut-down
    // -----------------------------------------------------------------------------------------

    bool VulkanWindow::Init(const char* title, int width, int height, bool fullscreen, bool vsync)
    {
        // The swap chain and depth buffer are first made at this size, once ClampWindowToDevice
        // has fitted it to the device; a maximised or fullscreen window's real size is picked up
        // by the first Present, which compares the framebuffer size with it.
        m_width = width;
        m_height = height;
        m_vsync = vsync;

        // A refused start-up check returns before GLFW is started, so there is nothing to release.
        if (m_startupCheck && !m_startupCheck())
            return false;

        // Set before glfwInit so that a failing start-up is reported only through the Log line
        // below.
        glfwSetErrorCallback(&IgnoreGlfwError);
        if (!glfwInit())
        {
            Log("Window", "cannot start the window system (is a display available?)");
            return false;
        }

        // No client API: the window gets no OpenGL context, as presentation goes through a Vulkan
        // surface made in InitRenderDevice.
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_MAXIMIZED, GLFW_TRUE);
        GLFWmonitor* pMonitor = nullptr;
        if (fullscreen)
        {
            // Fullscreen is on the primary monitor; without a video mode the window is still put
            // on that monitor, at the requested size.
            pMonitor = glfwGetPrimaryMonitor();
            const GLFWvidmode* pMode = pMonitor ? glfwGetVideoMode(pMonitor) : nullptr;
            if (pMode)
            {
                // Matching the bit depths and refresh rate of the current mode lets GLFW keep that
                // mode instead of switching.
                glfwWindowHint(GLFW_RED_BITS, pMode->redBits);
                glfwWindowHint(GLFW_GREEN_BITS, pMode->greenBits);
                glfwWindowHint(GLFW_BLUE_BITS, pMode->blueBits);
                glfwWindowHint(GLFW_REFRESH_RATE, pMode->refreshRate);
                // The monitor's own mode: no mode switch, and the window's size for when F11 leaves.
                m_windowedRect[2] = width;
                // Example: a 1280 x 720 request on a 2560 x 1440 monitor creates a 2560 x 1440
                // window, and F11 later restores 1280 x 720.
                m_windowedRect[3] = height;
                width = pMode->width;
                height = pMode->height;
            }
        }
        // No window exists on failure, so GLFW is shut down here rather than through Release.
        m_pWindow = glfwCreateWindow(width, height, title, pMonitor, nullptr);
        if (!m_pWindow)
        {
            glfwTerminate();
            Log("Window", "cannot create the window");
            return false;
        }
        // The user interface reaches the window through the frame target, and GLFW callbacks can
        // find this object again through the user pointer.
        m_frames->pWindow = m_pWindow;
        glfwSetWindowUserPointer(m_pWindow, this);
        glfwSetKeyCallback(m_pWindow, &IgnoreKey);

        if (!InitRenderDevice(title))
        {
            // Nothing was built on the frame target yet: it goes with the window's own objects.
            Release();
            m_frames->Release();
            return false;
        }
        return true;
    }

    bool VulkanWindow::InitRenderDevice(const char*)
    {
        // Checked before any instance is made, so a machine without a Vulkan loader fails with a
        // clear line.
        if (!glfwVulkanSupported())
        {
            Log("Vulkan", "no Vulkan driver is installed");
            return false;
        }
        uint32_t extensionCount = 0;
        // The instance extensions GLFW needs to make a surface for this window.
        const char** extensions = glfwGetRequiredInstanceExtensions(&extensionCount);
        // The device is shared with the frame target, so the graphics device and user interface
        // keep it after Release drops this window's reference.
        m_device = std::make_shared<VulkanDevice>();
        m_frames->device = m_device;
        if (!m_device->CreateInstance(extensions, extensionCount))
            return false;
        // On failure the handle is set back to null, as it holds no surface.
        if (glfwCreateWindowSurface(m_device->GetInstance(), m_pWindow, nullptr, &m_surface) != VK_SUCCESS)
        {
            m_surface = VK_NULL_HANDLE;
            Log("Vulkan", "cannot present to the window");
            return false;
        }
        if (!m_device->CreateDevice(m_surface))
            return false;
        // The queue belongs to the frame target; m_pCommandQueue is only a plain pointer to it,
        // cleared again by Release.
        m_frames->commandQueue = std::make_unique<CommandQueue>(m_device);
        m_pCommandQueue = m_frames->commandQueue.get();
        // Needs the device's limits, so it comes after CreateDevice and before the swap chain is
        // made at m_width x m_height.
        ClampWindowToDevice();

        VkPhysicalDevice gpu = m_device->GetPhysicalDevice();
        uint32_t formatCount = 0;
        // Called once for the count and once to fill the list.
        vkGetPhysicalDeviceSurfaceFormatsKHR(gpu, m_surface, &formatCount, nullptr);
        std::vector<VkSurfaceFormatKHR> formats(formatCount);
        vkGetPhysicalDeviceSurfaceFormatsKHR(gpu, m_surface, &formatCount, formats.data());
        // RGBA order where offered; X servers often offer only BGRA, which is the same 8-bit UNORM.
        bool found = false;
        // The outer loop sets the order of preference: with offers [B8G8R8A8, R8G8B8A8], R8G8B8A8
        // is still chosen, because every format is tried against RGBA before any against BGRA. The
        // offer's colour space comes with it.
        for (VkFormat wanted : {VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_B8G8R8A8_UNORM})
        {
            for (const VkSurfaceFormatKHR& format : formats)
                if (!found && format.format == wanted)
                {
                    m_surfaceFormat = format;
                    found = true;
                }
        }
        if (!found)
        {
            Log("Vulkan", "the window offers no 8-bit RGBA colour format");
            return false;
        }

        // Example: with vsync off and MAILBOX and IMMEDIATE both offered, MAILBOX is chosen; with
        // vsync on, FIFO always is.
        uint32_t modeCount = 0;
        vkGetPhysicalDeviceSurfacePresentModesKHR(gpu, m_surface, &modeCount, nullptr);
        std::vector<VkPresentModeKHR> modes(modeCount);
        vkGetPhysicalDeviceSurfacePresentModesKHR(gpu, m_surface, &modeCount, modes.data());
        auto offered = [&](VkPresentModeKHR mode) { return std::find(modes.begin(), modes.end(), mode) != modes.end(); };
        m_presentMode = VK_PRESENT_MODE_FIFO_KHR; // always offered
        if (!m_vsync && offered(VK_PRESENT_MODE_MAILBOX_KHR))
            m_presentMode = VK_PRESENT_MODE_MAILBOX_KHR;
        else if (!m_vsync && offered(VK_PRESENT_MODE_IMMEDIATE_KHR))
            m_presentMode = VK_PRESENT_MODE_IMMEDIATE_KHR;

        VkSemaphoreCreateInfo semaphoreInfo{};

        semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        // One semaphore per frame slot, signalled when that slot's swap-chain image is acquired; a
        // failed creation sets its slot back to null.
        for (VkSemaphore& semaphore : m_imageAcquired)
        {
            VkResult result = vkCreateSemaphore(m_device->GetDevice(), &semaphoreInfo, nullptr, &semaphore);
            if (result != VK_SUCCESS)
            {
                semaphore = VK_NULL_HANDLE;
                Log("Vulkan", "cannot create a semaphore (error %d)", result);
                return false;
            }
        }

        // The render pass is built in the chosen surface format and shared through the frame
        // target. Swap chain and views come first, because the depth buffer and framebuffers are
        // built from them.
        m_frames->renderPass = CreateFrameRenderPass(m_device->GetDevice(), m_surfaceFormat.format);
        if (!m_frames->renderPass || !CreateSwapChain(m_width, m_height) || !UpdateRenderTargetViews())
            return false;
        SetClearColor(glm::vec4(0.05f, 0.05f, 0.1f, 1.0f));
        return ResizeDepthBuffer(m_width, m_height) && UpdateFramebuffers();
    }

    // The smallest of three limits on each axis: with a 16384 image limit, a 16384 framebuffer
    // limit and 8192 viewport limit, 8192 is the most.
    VkExtent2D VulkanWindow::GetMaxRenderExtent() const
    {
        const VkPhysicalDeviceLimits& limits = m_device->GetProperties().limits;
        return {std::min({limits.maxImageDimension2D, limits.maxFramebufferWidth, limits.maxViewportDimensions[0]}),
                std::min({limits.maxImageDimension2D, limits.maxFramebufferHeight, limits.maxViewportDimensions[1]})};
    }

    // A window larger than the device can draw into would ask for back buffers, a depth buffer
    // and a viewport beyond its limits: the window is made no larger, now and on every resize.
    void VulkanWindow::ClampWindowToDevice()
    {
        VkExtent2D most = GetMaxRenderExtent();
        // The limits are unsigned while GLFW takes int; capping at INT_MAX first keeps the cast
        // from turning negative.
        int maxWidth = static_cast<int>(std::min<uint32_t>(most.width, INT_MAX));
        int maxHeight = static_cast<int>(std::min<uint32_t>(most.height, INT_MAX));
        glfwSetWindowSizeLimits(m_pWindow, GLFW_DONT_CARE, GLFW_DONT_CARE, maxWidth, maxHeight);
        int width = 0;
        int height = 0;
        glfwGetWindowSize(m_pWindow, &width, &height);
        // Setting limits need not shrink a window already too big, so it is resized too: 20000 x
        // 1000 with a 16384 limit becomes 16384 x 1000.
        if (width > maxWidth || height > maxHeight)
            glfwSetWindowSize(m_pWindow, std::min(width, maxWidth), std::min(height, maxHeight));
        // The lower bound of 1 keeps a zero or negative request from reaching swap-chain creation.
        m_width = std::clamp(m_width, 1, maxWidth);
        m_height = std::clamp(m_height, 1, maxHeight);
    }

    // Drains the GPU and closes the window. What the graphics device and the user interface
    // built on the frame target is theirs to release at their own shut-down, which follows this
    // one; the frame target itself (render pass, command queue, device, GLFW window) goes with its
    // last holder, after them.
    void VulkanWindow::Shutdown()
    {
        // Submitted work finishes before the window hides and its objects are destroyed.
        if (m_pCommandQueue)
            m_pCommandQueue->Flush();
        if (m_pWindow)
            glfwHideWindow(m_pWindow);
        Release();
        // Only this window's reference goes; the frame target lives on with its other holders.
        m_frames.reset();
    }

    void VulkanWindow::Release()
    {
        // With no device, after a failed start or a second release, the whole block is skipped.
        if (m_device && m_device->GetDevice() != VK_NULL_HANDLE)
        {
            VkDevice device = m_device->GetDevice();
            // Presentation is not covered by the timeline: wait for the queue before semaphores go.
            vkQueueWaitIdle(m_device->GetQueue());
            // Framebuffers go before the depth buffer and image views they refer to, and views
            // before the swap chain that owns the images.
            DestroyBuffer(*m_device, &m_captureBuffer);
            m_renderTargets.DestroyFramebuffers(device);
            m_renderTargets.DestroyDepthBuffer(device);
            DestroySwapchainViews(&m_swapchain, device);
            DestroySwapchain(&m_swapchain, device);
            DestroySwapchainSemaphores(&m_swapchain, device);
            for (VkSemaphore& semaphore : m_imageAcquired)
                DestroyDeviceObject(device, semaphore, vkDestroySemaphore);
        }
        // Also clears the frame target's command buffer, so a later user-interface Render records
        // nothing.
        SetFrameActive(false);
        m_pCommandQueue = nullptr;
        m_surface = VK_NULL_HANDLE;
        m_device.reset();
        m_pWindow = nullptr;
    }

    bool VulkanWindow::IsOpen() { return m_pWindow && !glfwWindowShouldClose(m_pWindow); }

    void VulkanWindow::RequestClose()
    {
        if (m_pWindow)
            glfwSetWindowShouldClose(m_pWindow, GLFW_TRUE);
    }

    // Asking for the state the window is already in does nothing, so the saved windowed place is
    // not overwritten by fullscreen values.
    void VulkanWindow::SetFullscreen(bool fullscreen)
    {
        if (!m_pWindow || fullscreen == (glfwGetWindowMonitor(m_pWindow) != nullptr))
            return;
        if (fullscreen)
        {
            GLFWmonitor* pMonitor = glfwGetPrimaryMonitor();
            const GLFWvidmode* pMode = pMonitor ? glfwGetVideoMode(pMonitor) : nullptr;
            if (!pMode)
                return;
            // Position and size are saved before leaving windowed mode; going back restores them.
            glfwGetWindowPos(m_pWindow, &m_windowedRect[0], &m_windowedRect[1]);
            glfwGetWindowSize(m_pWindow, &m_windowedRect[2], &m_windowedRect[3]);
            glfwSetWindowMonitor(m_pWindow, pMonitor, 0, 0, pMode->width, pMode->height, pMode->refreshRate);
        }
        else
        {
            // When no windowed size was recorded (zero or less), the window comes back at 1024 x
            // 768.
            const int width = m_windowedRect[2] > 0 ? m_windowedRect[2] : 1024;
            const int height = m_windowedRect[3] > 0 ? m_windowedRect[3] : 768;
            glfwSetWindowMonitor(m_pWindow, nullptr, m_windowedRect[0], m_windowedRect[1], width, height, GLFW_DONT_CARE);
        }
        // The swap chain follows at the next Present, through the usual resize check.
    }

    void VulkanWindow::PollEvents() { glfwPollEvents(); }

    // -----------------------------------------------------------------------------------------
    // [SECTION] Frame
    // -----------------------------------------------------------------------------------------

    void VulkanWindow::SetFrameActive(bool active)
    {
        // The frame target's command buffer is non-null only while a render pass is open, which is
        // what the user interface's Render tests.
        m_frameActive = active;
        if (m_frames)
            m_frames->commandBuffer = active ? m_commandBuffer : VK_NULL_HANDLE;
    }

    void VulkanWindow::BeginFrame()
    {
        // Cleared first, so every early return below leaves no frame open and Present only sleeps.
        SetFrameActive(false);
        // A minimised window has nothing to show; frames still run, without the GPU.
        if (glfwGetWindowAttrib(m_pWindow, GLFW_ICONIFIED))
            return;

        VkDevice device = m_device->GetDevice();
        // Without a swap chain, after a failed resize, nothing is acquired and the out-of-date
        // path below decides whether to try again.
        VkResult result = VK_ERROR_OUT_OF_DATE_KHR;
        if (m_swapchain.handle)
            result = vkAcquireNextImageKHR(device, m_swapchain.handle, UINT64_MAX, m_imageAcquired[m_frameIndex],
                                           VK_NULL_HANDLE, &m_imageIndex);
        if (result == VK_ERROR_OUT_OF_DATE_KHR)
        {
            // The window changed size after the last resize check: follow it now.
            int width = 0;
            int height = 0;
            glfwGetFramebufferSize(m_pWindow, &width, &height);
            // A zero-sized framebuffer cannot have a swap chain; the frame is skipped.
            if (width == 0 || height == 0)
                return;
            // A size whose render targets could not be made is not tried again every frame.
            if (!m_swapchain.handle && width == m_failedWidth && height == m_failedHeight)
                return;
            // Logged only when the size really changed; a stale swap chain re-created at the same
            // size is rebuilt silently.
            Resize(width, height, width != m_width || height != m_height);
            m_width = width;
            m_height = height;
            if (!m_swapchain.handle)
                return;
            result = vkAcquireNextImageKHR(device, m_swapchain.handle, UINT64_MAX, m_imageAcquired[m_frameIndex],
                                           VK_NULL_HANDLE, &m_imageIndex);
        }
        // SUBOPTIMAL still draws; Present then marks the swap chain stale and re-creates it.
        if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR)
            return;

        m_commandBuffer = m_pCommandQueue->GetCommandBuffer();

        VkClearValue clearValues[2];
        // The clear colour fills the colour attachment, and depth is cleared to 1.0, the far end
        // of the 0 to 1 depth range.
        std::memcpy(clearValues[0].color.float32, m_clearColor, sizeof(m_clearColor));
        clearValues[1].depthStencil = {1.0f, 0};
        VkRenderPassBeginInfo beginInfo{};
        beginInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        beginInfo.renderPass = m_frames->renderPass;
        // The framebuffer is chosen by the acquired image, not by the frame slot; the two indices
        // move independently.
        beginInfo.framebuffer = m_renderTargets.GetFramebuffer(m_imageIndex);
        beginInfo.renderArea = {{0, 0}, m_swapchain.extent};
        beginInfo.clearValueCount = 2;
        beginInfo.pClearValues = clearValues;
        vkCmdBeginRenderPass(m_commandBuffer, &beginInfo, VK_SUBPASS_CONTENTS_INLINE);
        // Only now is the frame active; the scene and the user interface record into this command
        // buffer until Present ends the pass.
        SetFrameActive(true);
        // Counts only frames that were drawn, not skipped ones.
        ++m_frameNumber;
    }

    void VulkanWindow::Present()
    {
        if (m_frameActive)
        {
            vkCmdEndRenderPass(m_commandBuffer);
            // The capture is recorded after the pass ends, into the same command buffer, so it
            // copies the finished image.
            if (m_pCapture)
                RecordCapture();

            // The submission waits for the slot's acquire semaphore before writing colour, and
            // signals the image's own semaphore, which the presentation below waits on.
            CommandQueue::SubmitSync sync;
            sync.wait = m_imageAcquired[m_frameIndex];
            sync.waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
            sync.signal = m_swapchain.readyToPresent[m_imageIndex];
            // The timeline value is kept per slot for the wait below and for the capture
            // read-back.
            m_frameTimelineValues[m_frameIndex] = m_pCommandQueue->Submit(m_commandBuffer, &sync);
            m_captureTimelineValue = m_frameTimelineValues[m_frameIndex];
            SetFrameActive(false);

            VkPresentInfoKHR presentInfo{};

            presentInfo.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
            presentInfo.waitSemaphoreCount = 1;
            presentInfo.pWaitSemaphores = &m_swapchain.readyToPresent[m_imageIndex];
            presentInfo.swapchainCount = 1;
            presentInfo.pSwapchains = &m_swapchain.handle;
            presentInfo.pImageIndices = &m_imageIndex;
            VkResult result = vkQueuePresentKHR(m_device->GetQueue(), &presentInfo);
            // A stale swap chain is re-created at the end of this call even when the size is
            // unchanged.
            if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR)
                m_swapChainStale = true;

            // The next frame slot's last submission must be done before it is recorded again.
            m_frameIndex = (m_frameIndex + 1) % BackBufferCount;
            // With two slots, the work submitted for slot 0 must finish before slot 0 is recorded
            // again two frames later.
            m_pCommandQueue->WaitForTimelineValue(m_frameTimelineValues[m_frameIndex]);

            if (m_pCapture)
                ReadCapture();
        }
        else
        {
            // Nothing was drawn (minimised): do not spin the processor.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }

        int width = 0;
        int height = 0;
        glfwGetFramebufferSize(m_pWindow, &width, &height);
        if (width == 0 || height == 0)
            return;
        // m_width and m_height take the new size even when Resize fails, so this check does not
        // retry it every frame; BeginFrame's failed-size check governs retries.
        if (width != m_width || height != m_height)
        {
            Resize(width, height, true);
            m_width = width;
            m_height = height;
        }
        else if (m_swapChainStale)
        {
            Resize(width, height, false);
        }
    }

    // -----------------------------------------------------------------------------------------
    // [SECTION] Swap chain and render targets (themselves in Swapchain.cpp and RenderTargets.cpp)
    // -----------------------------------------------------------------------------------------

    bool VulkanWindow::CreateSwapChain(int width, int height)
    {
        // Every new swap chain starts fresh, whatever made the old one stale.
        m_swapChainStale = false;
        SwapchainSettings settings;
        settings.surface = m_surface;
        settings.format = m_surfaceFormat;
        settings.presentMode = m_presentMode;
        settings.imageCount = BackBufferCount;
        // The extent is capped at the device limits, as in ClampWindowToDevice.
        settings.maxExtent = GetMaxRenderExtent();
        return CreateSwapchain(&m_swapchain, *m_device, settings, width, height);
    }

    bool VulkanWindow::UpdateRenderTargetViews() { return CreateSwapchainViews(&m_swapchain, *m_device, m_surfaceFormat.format); }

    // Only framebuffers and views go; the swap chain and depth buffer remain for the steps that
    // follow.
    void VulkanWindow::ReleaseBackBuffers()
    {
        VkDevice device = m_device->GetDevice();
        m_renderTargets.DestroyFramebuffers(device);
        DestroySwapchainViews(&m_swapchain, device);
    }

    bool VulkanWindow::ResizeSwapChain(int width, int height) { return CreateSwapChain(width, height); }

    // The size arguments are unused: the depth buffer is sized from the swap chain and the device
    // limits, so the swap chain must exist first.
    bool VulkanWindow::ResizeDepthBuffer(int, int)
    {
        m_pCommandQueue->Flush();
        return m_renderTargets.CreateDepthBuffer(*m_device, m_swapchain, GetMaxRenderExtent());
    }

    // Needs the views, the depth buffer and the render pass, so it comes last.
    bool VulkanWindow::UpdateFramebuffers()
    {
        return m_renderTargets.CreateFramebuffers(m_device->GetDevice(), m_swapchain, m_frames->renderPass);
    }

    // -----------------------------------------------------------------------------------------
    // [SECTION] Resize
    // -----------------------------------------------------------------------------------------

    // The swap chain is re-created, not resized. The listeners (the user interface) drop what
    // belongs to the old frames before and rebuild it after, with the GPU idle throughout.
    void VulkanWindow::Resize(int width, int height, bool log)
    {
        // The timeline does not cover presentation, so the queue is also waited idle before images
        // and semaphores change.
        m_pCommandQueue->Flush();
        vkQueueWaitIdle(m_device->GetQueue());
        // Listeners are told after re-creation whether or not it succeeded, so the user interface
        // always rebuilds what it dropped.
        m_frames->NotifyBeforeSwapchainRecreate();
        ReleaseBackBuffers();
        bool ready = ResizeSwapChain(width, height) && UpdateRenderTargetViews();
        m_frames->NotifyAfterSwapchainRecreate();
        if (log)
        {
            Log(nullptr, "Resized window. New size: %d x %d", width, height);
            std::fflush(stdout);
        }
        // Short-circuits: no depth buffer or framebuffers are tried without a swap chain and
        // views.
        ready = ready && ResizeDepthBuffer(width, height) && UpdateFramebuffers();
        if (!ready)
        {
            // Without every render target no frame can be drawn: drop the swap chain, so frames
            // are skipped until the window's size changes again.
            ReleaseBackBuffers();
            m_renderTargets.DestroyDepthBuffer(m_device->GetDevice());
            // With the swap chain gone, BeginFrame takes the out-of-date path, and the failed size
            // stored here stops it retrying until the size changes.
            DestroySwapchain(&m_swapchain, m_device->GetDevice());
            m_failedWidth = width;
            m_failedHeight = height;
            return;
        }
        // Zero matches no usable size, since a zero-sized framebuffer returns early, so any later
        // failure is retried afresh.
        m_failedWidth = 0;
        m_failedHeight = 0;
    }
}
