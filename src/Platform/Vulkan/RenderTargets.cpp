// RenderTargets: the frames' render pass, a window's depth buffer and framebuffers.
#include "RenderTargets.h"

#include "Swapchain.h"
#include "VulkanDevice.h"
#include "Engine/Core/Log.h"

#include <algorithm>
#include <cstdint>

namespace Zorva
{
    namespace
    {
        // Both attachments are cleared at the start of the pass and have no stencil.
        VkAttachmentDescription ClearedAttachment(VkFormat format, VkAttachmentStoreOp storeOp,
                                                  VkImageLayout finalLayout)
        {
            // Zero-initialised, so the flags stay 0.
            VkAttachmentDescription attachment{};
            attachment.format = format;
            attachment.samples = VK_SAMPLE_COUNT_1_BIT;
            attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
            attachment.storeOp = storeOp;
            attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
            attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
            // UNDEFINED lets the old contents be discarded, which loses nothing since the load op
            // clears them anyway.
            attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
            // The pass itself moves the image into this layout at its end.
            attachment.finalLayout = finalLayout;
            return attachment;
        }
    }

    VkRenderPass CreateFrameRenderPass(VkDevice device, VkFormat colorFormat)
    {
        // The depth values are not kept past the pass.
        const VkAttachmentDescription attachments[2] = {
            ClearedAttachment(colorFormat, VK_ATTACHMENT_STORE_OP_STORE, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR),
            ClearedAttachment(RenderTargets::DepthFormat, VK_ATTACHMENT_STORE_OP_DONT_CARE,
                              VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL)};

        // Indices 0 and 1 refer to the attachments array, so each framebuffer must list its colour
        // view first and the depth view second.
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
        // Source and destination name the same three stages, so this pass's clears follow the
        // colour output and depth tests of work submitted before it.
        dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                  VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
        // Only depth writes need making visible: the earlier colour contents are cleared, not
        // read.
        dependency.srcAccessMask = VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
        dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                  VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
        // The destination access covers the colour clear and the depth clear and tests, which both
        // read and write depth.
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
        VkRenderPass renderPass = VK_NULL_HANDLE;
        VkResult result = vkCreateRenderPass(device, &info, nullptr, &renderPass);
        if (result != VK_SUCCESS)
        {
            Log("Vulkan", "cannot create the render pass (error %d)", result);
            // A null handle tells the caller the pass could not be made; the error has already
            // been logged.
            return VK_NULL_HANDLE;
        }
        return renderPass;
    }

    bool RenderTargets::CreateDepthBuffer(const VulkanDevice& vulkanDevice, const Swapchain& swapchain,
                                          VkExtent2D maxExtent)
    {
        VkDevice device = vulkanDevice.GetDevice();
        // Each call replaces the previous buffer, so a resize never keeps an image of the old
        // size.
        DestroyDepthBuffer(device);
        if (!swapchain.handle)
            return true; // made with the back buffers it goes with

        // Framebuffer attachments must match: the depth buffer follows the back buffers' size,
        // never smaller than 1 x 1.
        VkImageCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        info.imageType = VK_IMAGE_TYPE_2D;
        info.format = DepthFormat;
        // Example: a 1920 x 0 swap chain with a 4096 x 4096 limit gets a 1920 x 1 depth image.
        info.extent = {std::clamp(swapchain.extent.width, 1u, maxExtent.width),
                       std::clamp(swapchain.extent.height, 1u, maxExtent.height), 1};
        info.mipLevels = 1;
        info.arrayLayers = 1;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        // Used as a depth attachment only: the image is never sampled or copied.
        info.usage = VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        VkResult result = vkCreateImage(device, &info, nullptr, &m_depthBuffer);
        if (result != VK_SUCCESS)
        {
            // Cleared so the member keeps no handle from a failed call.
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
            vulkanDevice.FindMemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        // Preset to out-of-memory, so a missing memory type (FindMemoryType returning UINT32_MAX)
        // fails the same way as a refused allocation.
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
            DestroyDepthBuffer(device);
            return false;
        }

        VkImageViewCreateInfo viewInfo{};

        viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        viewInfo.image = m_depthBuffer;
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = DepthFormat;
        // Depth aspect only, covering the one mip level and the one array layer.
        viewInfo.subresourceRange = {VK_IMAGE_ASPECT_DEPTH_BIT, 0, 1, 0, 1};
        result = vkCreateImageView(device, &viewInfo, nullptr, &m_depthView);
        if (result != VK_SUCCESS)
        {
            m_depthView = VK_NULL_HANDLE;
            Log("Vulkan", "cannot create the depth buffer's view (error %d)", result);
            // The image and memory go too, so a failure leaves no half-made depth buffer.
            DestroyDepthBuffer(device);
            return false;
        }
        return true;
    }

    void RenderTargets::DestroyDepthBuffer(VkDevice device)
    {
        // The view first, then the image, then the memory bound to it.
        DestroyDeviceObject(device, m_depthView, vkDestroyImageView);
        DestroyDeviceObject(device, m_depthBuffer, vkDestroyImage);
        DestroyDeviceObject(device, m_depthMemory, vkFreeMemory);
    }

    // A framebuffer pairs one back buffer with the depth buffer, so it follows both.
    bool RenderTargets::CreateFramebuffers(VkDevice device, const Swapchain& swapchain, VkRenderPass renderPass)
    {
        DestroyFramebuffers(device);
        // Every slot starts null, so after a failure at framebuffer i the slots from i on hold
        // null, which DestroyFramebuffers skips.
        m_framebuffers.assign(swapchain.views.size(), VK_NULL_HANDLE);
        for (size_t i = 0; i < swapchain.views.size(); ++i)
        {
            // Every framebuffer shares the one depth view, in the order the render pass's
            // attachment indices expect.
            VkImageView attachments[2] = {swapchain.views[i], m_depthView};
            VkFramebufferCreateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
            info.renderPass = renderPass;
            info.attachmentCount = 2;
            info.pAttachments = attachments;
            info.width = swapchain.extent.width;
            info.height = swapchain.extent.height;
            info.layers = 1;
            VkResult result = vkCreateFramebuffer(device, &info, nullptr, &m_framebuffers[i]);
            if (result != VK_SUCCESS)
            {
                m_framebuffers[i] = VK_NULL_HANDLE;
                Log("Vulkan", "cannot create a framebuffer of %u x %u (error %d)", swapchain.extent.width,
                            swapchain.extent.height, result);
                // Framebuffers made before the failure stay in the list until the next
                // CreateFramebuffers or DestroyFramebuffers.
                return false;
            }
        }
        return true;
    }

    void RenderTargets::DestroyFramebuffers(VkDevice device)
    {
        for (VkFramebuffer framebuffer : m_framebuffers)
            if (framebuffer)
                vkDestroyFramebuffer(device, framebuffer, nullptr);
        // Emptied so the next call starts from no framebuffers.
        m_framebuffers.clear();
    }
}
