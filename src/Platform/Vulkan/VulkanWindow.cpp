// VulkanWindow: the GLFW window and its Vulkan presentation.
//
// [SECTION] Start-up and shut-down
// [SECTION] Frame
// [SECTION] Swap chain, depth buffer and render pass (the swap chain itself: Swapchain.cpp)
// [SECTION] Resize
// [SECTION] Frame capture (tests)

#include "VulkanWindow.h"

#include "Swapchain.h"
#include "VulkanUserInterface.h"
#include "VulkanShader.h"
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
        void IgnoreGlfwError(int, const char*) {}
        void IgnoreKey(GLFWwindow*, int, int, int, int) {}
    }

    VulkanWindow::~VulkanWindow() { Release(); }

    // -----------------------------------------------------------------------------------------
    // [SECTION] Start-up and shut-down
    // -----------------------------------------------------------------------------------------

    bool VulkanWindow::Init(const char* title, int width, int height, bool fullscreen, bool vsync)
    {
        m_width = width;
        m_height = height;
        m_vsync = vsync;

        // Checked before anything opens, so a broken install fails without a window flashing up.
        if (!LoadShaderFile(GetVertexShaderPath().c_str(), ShaderStage::Vertex, &m_vertexShaderCode) ||
            !LoadShaderFile(GetFragmentShaderPath().c_str(), ShaderStage::Fragment, &m_fragmentShaderCode))
            return false;

        glfwSetErrorCallback(&IgnoreGlfwError);
        if (!glfwInit())
        {
            Log("Window", "cannot start the window system (is a display available?)");
            return false;
        }

        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_MAXIMIZED, GLFW_TRUE);
        GLFWmonitor* pMonitor = nullptr;
        if (fullscreen)
        {
            pMonitor = glfwGetPrimaryMonitor();
            const GLFWvidmode* pMode = pMonitor ? glfwGetVideoMode(pMonitor) : nullptr;
            if (pMode)
            {
                glfwWindowHint(GLFW_RED_BITS, pMode->redBits);
                glfwWindowHint(GLFW_GREEN_BITS, pMode->greenBits);
                glfwWindowHint(GLFW_BLUE_BITS, pMode->blueBits);
                glfwWindowHint(GLFW_REFRESH_RATE, pMode->refreshRate);
                // The monitor's own mode: no mode switch, and the window's size for when F11 leaves.
                m_windowedRect[2] = width;
                m_windowedRect[3] = height;
                width = pMode->width;
                height = pMode->height;
            }
        }
        m_pWindow = glfwCreateWindow(width, height, title, pMonitor, nullptr);
        if (!m_pWindow)
        {
            glfwTerminate();
            Log("Window", "cannot create the window");
            return false;
        }
        glfwSetWindowUserPointer(m_pWindow, this);
        glfwSetKeyCallback(m_pWindow, &IgnoreKey);

        if (!InitRenderDevice(title))
        {
            Release();
            return false;
        }
        return true;
    }

    bool VulkanWindow::InitRenderDevice(const char*)
    {
        if (!glfwVulkanSupported())
        {
            Log("Vulkan", "no Vulkan driver is installed");
            return false;
        }
        uint32_t extensionCount = 0;
        const char** extensions = glfwGetRequiredInstanceExtensions(&extensionCount);
        m_device = std::make_shared<VulkanDevice>();
        if (!m_device->CreateInstance(extensions, extensionCount))
            return false;
        if (glfwCreateWindowSurface(m_device->GetInstance(), m_pWindow, nullptr, &m_surface) != VK_SUCCESS)
        {
            m_surface = VK_NULL_HANDLE;
            Log("Vulkan", "cannot present to the window");
            return false;
        }
        if (!m_device->CreateDevice(m_surface))
            return false;
        m_pCommandQueue = new CommandQueue(m_device);
        ClampWindowToDevice();

        VkPhysicalDevice gpu = m_device->GetPhysicalDevice();
        uint32_t formatCount = 0;
        vkGetPhysicalDeviceSurfaceFormatsKHR(gpu, m_surface, &formatCount, nullptr);
        std::vector<VkSurfaceFormatKHR> formats(formatCount);
        vkGetPhysicalDeviceSurfaceFormatsKHR(gpu, m_surface, &formatCount, formats.data());
        // RGBA order where offered; X servers often offer only BGRA, which is the same 8-bit UNORM.
        bool found = false;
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

        if (!CreateRenderPass() || !CreateSwapChain(m_width, m_height) || !UpdateRenderTargetViews())
            return false;
        SetClearColor(glm::vec4(0.05f, 0.05f, 0.1f, 1.0f));
        return ResizeDepthBuffer(m_width, m_height) && UpdateFramebuffers();
    }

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
        int maxWidth = static_cast<int>(std::min<uint32_t>(most.width, INT_MAX));
        int maxHeight = static_cast<int>(std::min<uint32_t>(most.height, INT_MAX));
        glfwSetWindowSizeLimits(m_pWindow, GLFW_DONT_CARE, GLFW_DONT_CARE, maxWidth, maxHeight);
        int width = 0;
        int height = 0;
        glfwGetWindowSize(m_pWindow, &width, &height);
        if (width > maxWidth || height > maxHeight)
            glfwSetWindowSize(m_pWindow, std::min(width, maxWidth), std::min(height, maxHeight));
        m_width = std::clamp(m_width, 1, maxWidth);
        m_height = std::clamp(m_height, 1, maxHeight);
    }

    void VulkanWindow::Shutdown()
    {
        if (m_pCommandQueue)
            m_pCommandQueue->Flush();
        Release();
    }

    // Destroys everything the window made, in reverse order. The device itself goes only with
    // its last owner: the user interface and the graphics device still release theirs on it.
    void VulkanWindow::Release()
    {
        if (m_device && m_device->GetDevice() != VK_NULL_HANDLE)
        {
            VkDevice device = m_device->GetDevice();
            // Presentation is not covered by the timeline: wait for the queue before semaphores go.
            vkQueueWaitIdle(m_device->GetQueue());
            if (m_pCommandQueue)
            {
                delete m_pCommandQueue;
                m_pCommandQueue = nullptr;
            }
            DestroyBuffer(*m_device, &m_captureBuffer);
            ReleaseBackBuffers();
            DestroyDepthBuffer();
            DestroySwapchain(&m_swapchain, device);
            DestroySwapchainSemaphores(&m_swapchain, device);
            for (VkSemaphore& semaphore : m_imageAcquired)
            {
                if (semaphore)
                    vkDestroySemaphore(device, semaphore, nullptr);
                semaphore = VK_NULL_HANDLE;
            }
            if (m_renderPass)
                vkDestroyRenderPass(device, m_renderPass, nullptr);
            m_renderPass = VK_NULL_HANDLE;
        }
        if (m_surface)
            vkDestroySurfaceKHR(m_device->GetInstance(), m_surface, nullptr);
        m_surface = VK_NULL_HANDLE;
        m_device.reset();
        m_frameActive = false;
        if (m_pWindow)
        {
            glfwDestroyWindow(m_pWindow);
            glfwTerminate();
        }
        m_pWindow = nullptr;
    }

    bool VulkanWindow::IsOpen() { return m_pWindow && !glfwWindowShouldClose(m_pWindow); }

    void VulkanWindow::RequestClose()
    {
        if (m_pWindow)
            glfwSetWindowShouldClose(m_pWindow, GLFW_TRUE);
    }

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
            glfwGetWindowPos(m_pWindow, &m_windowedRect[0], &m_windowedRect[1]);
            glfwGetWindowSize(m_pWindow, &m_windowedRect[2], &m_windowedRect[3]);
            glfwSetWindowMonitor(m_pWindow, pMonitor, 0, 0, pMode->width, pMode->height, pMode->refreshRate);
        }
        else
        {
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

    void VulkanWindow::BeginFrame()
    {
        m_frameActive = false;
        // A minimised window has nothing to show; frames still run, without the GPU.
        if (glfwGetWindowAttrib(m_pWindow, GLFW_ICONIFIED))
            return;

        VkDevice device = m_device->GetDevice();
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
            if (width == 0 || height == 0)
                return;
            // A size whose render targets could not be made is not tried again every frame.
            if (!m_swapchain.handle && width == m_failedWidth && height == m_failedHeight)
                return;
            Resize(width, height, width != m_width || height != m_height);
            m_width = width;
            m_height = height;
            if (!m_swapchain.handle)
                return;
            result = vkAcquireNextImageKHR(device, m_swapchain.handle, UINT64_MAX, m_imageAcquired[m_frameIndex],
                                           VK_NULL_HANDLE, &m_imageIndex);
        }
        if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR)
            return;

        m_commandBuffer = m_pCommandQueue->GetCommandBuffer();

        VkClearValue clearValues[2];
        std::memcpy(clearValues[0].color.float32, m_clearColor, sizeof(m_clearColor));
        clearValues[1].depthStencil = {1.0f, 0};
        VkRenderPassBeginInfo beginInfo{};
        beginInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        beginInfo.renderPass = m_renderPass;
        beginInfo.framebuffer = m_framebuffers[m_imageIndex];
        beginInfo.renderArea = {{0, 0}, m_swapchain.extent};
        beginInfo.clearValueCount = 2;
        beginInfo.pClearValues = clearValues;
        vkCmdBeginRenderPass(m_commandBuffer, &beginInfo, VK_SUBPASS_CONTENTS_INLINE);
        m_frameActive = true;
        ++m_frameNumber;
    }

    void VulkanWindow::Present()
    {
        if (m_frameActive)
        {
            vkCmdEndRenderPass(m_commandBuffer);
            if (m_pCapture)
                RecordCapture();

            CommandQueue::SubmitSync sync;
            sync.wait = m_imageAcquired[m_frameIndex];
            sync.waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
            sync.signal = m_swapchain.readyToPresent[m_imageIndex];
            m_frameTimelineValues[m_frameIndex] = m_pCommandQueue->Submit(m_commandBuffer, &sync);
            m_captureTimelineValue = m_frameTimelineValues[m_frameIndex];
            m_frameActive = false;

            VkPresentInfoKHR presentInfo{};

            presentInfo.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
            presentInfo.waitSemaphoreCount = 1;
            presentInfo.pWaitSemaphores = &m_swapchain.readyToPresent[m_imageIndex];
            presentInfo.swapchainCount = 1;
            presentInfo.pSwapchains = &m_swapchain.handle;
            presentInfo.pImageIndices = &m_imageIndex;
            VkResult result = vkQueuePresentKHR(m_device->GetQueue(), &presentInfo);
            if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR)
                m_swapChainStale = true;

            // The next frame slot's last submission must be done before it is recorded again.
            m_frameIndex = (m_frameIndex + 1) % kBackBufferCount;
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
    // [SECTION] Swap chain, depth buffer and render pass (the swap chain itself: Swapchain.cpp)
    // -----------------------------------------------------------------------------------------

    bool VulkanWindow::CreateSwapChain(int width, int height)
    {
        m_swapChainStale = false;
        SwapchainSettings settings;
        settings.surface = m_surface;
        settings.format = m_surfaceFormat;
        settings.presentMode = m_presentMode;
        settings.imageCount = kBackBufferCount;
        settings.maxExtent = GetMaxRenderExtent();
        return CreateSwapchain(&m_swapchain, *m_device, settings, width, height);
    }

    bool VulkanWindow::UpdateRenderTargetViews() { return CreateSwapchainViews(&m_swapchain, *m_device, m_surfaceFormat.format); }

    void VulkanWindow::ReleaseBackBuffers()
    {
        VkDevice device = m_device->GetDevice();
        for (VkFramebuffer framebuffer : m_framebuffers)
            if (framebuffer)
                vkDestroyFramebuffer(device, framebuffer, nullptr);
        m_framebuffers.clear();
        DestroySwapchainViews(&m_swapchain, device);
    }

    void VulkanWindow::DestroyDepthBuffer()
    {
        VkDevice device = m_device->GetDevice();
        if (m_depthView)
            vkDestroyImageView(device, m_depthView, nullptr);
        if (m_depthBuffer)
            vkDestroyImage(device, m_depthBuffer, nullptr);
        if (m_depthMemory)
            vkFreeMemory(device, m_depthMemory, nullptr);
        m_depthView = VK_NULL_HANDLE;
        m_depthBuffer = VK_NULL_HANDLE;
        m_depthMemory = VK_NULL_HANDLE;
    }

    bool VulkanWindow::ResizeSwapChain(int width, int height) { return CreateSwapChain(width, height); }

    bool VulkanWindow::ResizeDepthBuffer(int, int)
    {
        m_pCommandQueue->Flush();
        VkDevice device = m_device->GetDevice();
        DestroyDepthBuffer();
        if (!m_swapchain.handle)
            return true; // made with the back buffers it goes with

        // Framebuffer attachments must match: the depth buffer follows the back buffers' size,
        // never smaller than 1 x 1.
        VkImageCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        info.imageType = VK_IMAGE_TYPE_2D;
        info.format = kDepthFormat;
        VkExtent2D most = GetMaxRenderExtent();
        info.extent = {std::clamp(m_swapchain.extent.width, 1u, most.width), std::clamp(m_swapchain.extent.height, 1u, most.height), 1};
        info.mipLevels = 1;
        info.arrayLayers = 1;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        info.usage = VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        VkResult result = vkCreateImage(device, &info, nullptr, &m_depthBuffer);
        if (result != VK_SUCCESS)
        {
            m_depthBuffer = VK_NULL_HANDLE;
            Log("Vulkan", "cannot create the depth buffer of %u x %u (error %d)", info.extent.width,
                        info.extent.height, result);
            return false;
        }

        VkMemoryRequirements requirements;
        vkGetImageMemoryRequirements(device, m_depthBuffer, &requirements);
        VkMemoryAllocateInfo allocInfo{};
        allocInfo.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        allocInfo.allocationSize = requirements.size;
        allocInfo.memoryTypeIndex =
            m_device->FindMemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        result = VK_ERROR_OUT_OF_DEVICE_MEMORY;
        if (allocInfo.memoryTypeIndex != UINT32_MAX)
            result = vkAllocateMemory(device, &allocInfo, nullptr, &m_depthMemory);
        if (result != VK_SUCCESS)
            m_depthMemory = VK_NULL_HANDLE;
        else
            result = vkBindImageMemory(device, m_depthBuffer, m_depthMemory, 0);
        if (result != VK_SUCCESS)
        {
            Log("Vulkan", "cannot allocate the depth buffer's %llu bytes (error %d)",
                        static_cast<unsigned long long>(requirements.size), result);
            DestroyDepthBuffer();
            return false;
        }

        VkImageViewCreateInfo viewInfo{};

        viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        viewInfo.image = m_depthBuffer;
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = kDepthFormat;
        viewInfo.subresourceRange = {VK_IMAGE_ASPECT_DEPTH_BIT, 0, 1, 0, 1};
        result = vkCreateImageView(device, &viewInfo, nullptr, &m_depthView);
        if (result != VK_SUCCESS)
        {
            m_depthView = VK_NULL_HANDLE;
            Log("Vulkan", "cannot create the depth buffer's view (error %d)", result);
            DestroyDepthBuffer();
            return false;
        }
        return true;
    }

    // A framebuffer pairs one back buffer with the depth buffer, so it follows both.
    bool VulkanWindow::UpdateFramebuffers()
    {
        VkDevice device = m_device->GetDevice();
        for (VkFramebuffer framebuffer : m_framebuffers)
            if (framebuffer)
                vkDestroyFramebuffer(device, framebuffer, nullptr);
        m_framebuffers.assign(m_swapchain.views.size(), VK_NULL_HANDLE);
        for (size_t i = 0; i < m_swapchain.views.size(); ++i)
        {
            VkImageView attachments[2] = {m_swapchain.views[i], m_depthView};
            VkFramebufferCreateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
            info.renderPass = m_renderPass;
            info.attachmentCount = 2;
            info.pAttachments = attachments;
            info.width = m_swapchain.extent.width;
            info.height = m_swapchain.extent.height;
            info.layers = 1;
            VkResult result = vkCreateFramebuffer(device, &info, nullptr, &m_framebuffers[i]);
            if (result != VK_SUCCESS)
            {
                m_framebuffers[i] = VK_NULL_HANDLE;
                Log("Vulkan", "cannot create a framebuffer of %u x %u (error %d)", m_swapchain.extent.width,
                            m_swapchain.extent.height, result);
                return false;
            }
        }
        return true;
    }

    bool VulkanWindow::CreateRenderPass()
    {
        VkAttachmentDescription attachments[2] = {};
        attachments[0].format = m_surfaceFormat.format;
        attachments[0].samples = VK_SAMPLE_COUNT_1_BIT;
        attachments[0].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        attachments[0].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachments[0].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachments[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        attachments[0].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        attachments[0].finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        attachments[1].format = kDepthFormat;
        attachments[1].samples = VK_SAMPLE_COUNT_1_BIT;
        attachments[1].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        attachments[1].storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        attachments[1].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachments[1].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        attachments[1].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;

        VkAttachmentReference colorReference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
        VkAttachmentReference depthReference{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
        VkSubpassDescription subpass{};
        subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
        subpass.colorAttachmentCount = 1;
        subpass.pColorAttachments = &colorReference;
        subpass.pDepthStencilAttachment = &depthReference;

        // The clears wait for the image to be acquired and for the previous frame's depth writes.
        VkSubpassDependency dependency{};
        dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
        dependency.dstSubpass = 0;
        dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                  VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
        dependency.srcAccessMask = VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
        dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                  VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
        dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                                   VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;

        VkRenderPassCreateInfo info{};

        info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
        info.attachmentCount = 2;
        info.pAttachments = attachments;
        info.subpassCount = 1;
        info.pSubpasses = &subpass;
        info.dependencyCount = 1;
        info.pDependencies = &dependency;
        VkResult result = vkCreateRenderPass(m_device->GetDevice(), &info, nullptr, &m_renderPass);
        if (result != VK_SUCCESS)
        {
            m_renderPass = VK_NULL_HANDLE;
            Log("Vulkan", "cannot create the render pass (error %d)", result);
            return false;
        }
        return true;
    }

    // -----------------------------------------------------------------------------------------
    // [SECTION] Resize
    // -----------------------------------------------------------------------------------------

    // The swap chain is re-created, not resized. The user-interface renderer drops its device
    // objects before and rebuilds them after, as its pipeline and buffers belong to the old frames.
    void VulkanWindow::Resize(int width, int height, bool log)
    {
        m_pCommandQueue->Flush();
        vkQueueWaitIdle(m_device->GetQueue());
        if (m_userInterfacePool)
            ImGui_ImplVulkan_DestroyDeviceObjects();
        ReleaseBackBuffers();
        bool ready = ResizeSwapChain(width, height) && UpdateRenderTargetViews();
        if (m_userInterfacePool)
        {
            vkResetDescriptorPool(m_device->GetDevice(), m_userInterfacePool, 0);
            ImGui_ImplVulkan_CreateDeviceObjects();
            // Dropping the device objects also dropped the font texture.
            UploadUserInterfaceFonts(m_pCommandQueue);
        }
        if (log)
        {
            Log(nullptr, "Resized window. New size: %d x %d", width, height);
            std::fflush(stdout);
        }
        ready = ready && ResizeDepthBuffer(width, height) && UpdateFramebuffers();
        if (!ready)
        {
            // Without every render target no frame can be drawn: drop the swap chain, so frames
            // are skipped until the window's size changes again.
            ReleaseBackBuffers();
            DestroyDepthBuffer();
            DestroySwapchain(&m_swapchain, m_device->GetDevice());
            m_failedWidth = width;
            m_failedHeight = height;
            return;
        }
        m_failedWidth = 0;
        m_failedHeight = 0;
    }

    // -----------------------------------------------------------------------------------------
    // [SECTION] Frame capture (tests)
    // -----------------------------------------------------------------------------------------

    void VulkanWindow::RecordCapture()
    {
        VkDeviceSize size = VkDeviceSize(m_swapchain.extent.width) * m_swapchain.extent.height * 4;
        if (m_captureBuffer.size != size)
        {
            DestroyBuffer(*m_device, &m_captureBuffer);
            CreateBuffer(*m_device, size, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                         VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, &m_captureBuffer);
        }
        VkImage image = m_swapchain.images[m_imageIndex];

        VkImageMemoryBarrier toCopy{};

        toCopy.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        toCopy.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
        toCopy.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        toCopy.oldLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        toCopy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        toCopy.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toCopy.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toCopy.image = image;
        toCopy.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(m_commandBuffer, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                             VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &toCopy);

        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {m_swapchain.extent.width, m_swapchain.extent.height, 1};
        vkCmdCopyImageToBuffer(m_commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, m_captureBuffer.buffer, 1,
                               &region);

        VkImageMemoryBarrier toPresent = toCopy;
        toPresent.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        toPresent.dstAccessMask = 0;
        toPresent.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        toPresent.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        VkBufferMemoryBarrier toHost{};
        toHost.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
        toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
        toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toHost.buffer = m_captureBuffer.buffer;
        toHost.size = VK_WHOLE_SIZE;
        vkCmdPipelineBarrier(m_commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT,
                             VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT | VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr, 1,
                             &toHost, 1, &toPresent);
    }

    void VulkanWindow::ReadCapture()
    {
        m_pCommandQueue->WaitForTimelineValue(m_captureTimelineValue);
        FrameCapture& capture = *m_pCapture;
        m_pCapture = nullptr;
        capture.width = m_swapchain.extent.width;
        capture.height = m_swapchain.extent.height;
        capture.rgba.resize(size_t(m_captureBuffer.size));
        void* pData = nullptr;
        vkMapMemory(m_device->GetDevice(), m_captureBuffer.memory, 0, VK_WHOLE_SIZE, 0, &pData);
        std::memcpy(capture.rgba.data(), pData, capture.rgba.size());
        vkUnmapMemory(m_device->GetDevice(), m_captureBuffer.memory);
        if (m_surfaceFormat.format == VK_FORMAT_B8G8R8A8_UNORM)
            for (size_t i = 0; i + 3 < capture.rgba.size(); i += 4)
                std::swap(capture.rgba[i], capture.rgba[i + 2]);
    }
}
