#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace Zorva
{
    class VulkanDevice;

    // A window's swap chain: its images, a view of each, and one semaphore per image that the
    // image's presentation waits on (free again once the image is acquired anew). A window
    // re-creates it on resize, never resizes it.
    struct Swapchain
    {
        VkSwapchainKHR handle = VK_NULL_HANDLE;
        VkExtent2D extent{};
        std::vector<VkImage> images;
        std::vector<VkImageView> views;
        std::vector<VkSemaphore> readyToPresent;
    };

    struct SwapchainSettings
    {
        VkSurfaceKHR surface = VK_NULL_HANDLE;
        VkSurfaceFormatKHR format{};
        VkPresentModeKHR presentMode = VK_PRESENT_MODE_FIFO_KHR;
        uint32_t imageCount = 3;
        // The largest size the device can draw; a larger window gets no swap chain.
        VkExtent2D maxExtent{};
    };

    // Replaces the swap chain (the old one is handed over, then destroyed) for a window of
    // width x height. A minimised window gets none and true; a window larger than the device
    // can draw gets none, one line and false; any other failure is one line and false.
    // The extent changes only when a swap chain is made.
    bool CreateSwapchain(Swapchain* pSwapchain, const VulkanDevice& device, const SwapchainSettings& settings, int width,
                         int height);
    // Reads the images and makes their views and missing semaphores; nothing without a swap chain.
    bool CreateSwapchainViews(Swapchain* pSwapchain, const VulkanDevice& device, VkFormat format);
    // Destroys the views and forgets the images; the swap chain and semaphores stay.
    void DestroySwapchainViews(Swapchain* pSwapchain, VkDevice device);
    // Destroys the swap chain itself (after its views); the semaphores stay for the next one.
    void DestroySwapchain(Swapchain* pSwapchain, VkDevice device);
    void DestroySwapchainSemaphores(Swapchain* pSwapchain, VkDevice device);
}
