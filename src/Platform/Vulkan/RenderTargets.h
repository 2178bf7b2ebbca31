#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace Zorva
{
    class VulkanDevice;
    struct Swapchain;

    // The one render pass every frame records into: colour cleared and presented, depth cleared.
    // It lives as long as the window's frame target. Prints one line and returns VK_NULL_HANDLE
    // when it cannot be made.
    VkRenderPass CreateFrameRenderPass(VkDevice device, VkFormat colorFormat);

    // What a window's frames render into beside the swap chain and the render pass: a 32-bit
    // float depth buffer of the back buffers' size and a framebuffer per back buffer, both
    // following the swap chain. Each Create prints one line and returns false when a Vulkan
    // object cannot be made, leaving nothing half-made behind.
    class RenderTargets
    {
    public:
        static constexpr VkFormat DepthFormat = VK_FORMAT_D32_SFLOAT;

        // Replaces the depth buffer with one of the swap chain's size, clamped to 1 x 1 .. maxExtent;
        // without a swap chain there is none, and that is no failure.
        bool CreateDepthBuffer(const VulkanDevice& device, const Swapchain& swapchain, VkExtent2D maxExtent);
        void DestroyDepthBuffer(VkDevice device);

        // Replaces the framebuffers: one per swap-chain view, each with the depth buffer.
        bool CreateFramebuffers(VkDevice device, const Swapchain& swapchain, VkRenderPass renderPass);
        void DestroyFramebuffers(VkDevice device);

        VkFramebuffer GetFramebuffer(uint32_t imageIndex) const { return m_framebuffers[imageIndex]; }

    private:
        VkImage m_depthBuffer = VK_NULL_HANDLE;
        VkDeviceMemory m_depthMemory = VK_NULL_HANDLE;
        VkImageView m_depthView = VK_NULL_HANDLE;
        std::vector<VkFramebuffer> m_framebuffers;
    };
}
