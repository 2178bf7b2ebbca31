// Swapchain: a window's swap chain, its image views and present semaphores.
#include "Swapchain.h"

#include "VulkanDevice.h"
#include "Engine/Core/Log.h"

#include <algorithm>
#include <climits>

namespace Zorva
{
    bool CreateSwapchain(Swapchain* pSwapchain, const VulkanDevice& device, const SwapchainSettings& settings, int width,
                         int height)
    {
        VkSurfaceCapabilitiesKHR caps;
        VkResult capsResult = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device.GetPhysicalDevice(), settings.surface, &caps);
        if (capsResult != VK_SUCCESS)
        {
            Log("Vulkan", "cannot read the window's presentation limits (error %d)", capsResult);
            return false;
        }

        // Most window systems fix the size to the window's; the rest take the one asked for.
        VkExtent2D extent = caps.currentExtent;
        // A current width of UINT32_MAX means the surface takes its size from the swap chain. The
        // window size is then raised to at least 1 and clamped to the surface limits. Example:
        // width 3000 with a maximum of 2560 becomes 2560; width 0 becomes 1, then the surface
        // minimum.
        if (extent.width == UINT32_MAX)
        {
            extent.width = std::clamp(static_cast<uint32_t>(std::max(width, 1)), caps.minImageExtent.width,
                                      caps.maxImageExtent.width);
            extent.height = std::clamp(static_cast<uint32_t>(std::max(height, 1)), caps.minImageExtent.height,
                                       caps.maxImageExtent.height);
        }
        VkSwapchainKHR oldSwapChain = pSwapchain->handle;
        // This is cleared before any return below, so no path leaves the struct holding a handle
        // that is about to be destroyed.
        pSwapchain->handle = VK_NULL_HANDLE;
        // Nothing to show while minimised; a window the device cannot draw (its size was clamped,
        // but a window manager may still force it) gets no frames until it is smaller.
        VkExtent2D most = settings.maxExtent;
        bool tooLarge = extent.width > most.width || extent.height > most.height;
        // A fixed current extent of 0 x 0 is how a minimised window shows up here. That case and
        // the too-large case both drop the old swap chain without making a new one, and the stored
        // extent is left as it was.
        if (extent.width == 0 || extent.height == 0 || tooLarge)
        {
            if (oldSwapChain)
                vkDestroySwapchainKHR(device.GetDevice(), oldSwapChain, nullptr);
            if (tooLarge)
                Log("Vulkan", "the window (%u x %u) is larger than the device can draw (%u x %u)", extent.width,
                            extent.height, most.width, most.height);
            return !tooLarge;
        }

        // Example: asking for 3 images with a minimum of 2 and a maximum of 0 (no limit) gives 3;
        // a minimum of 4 gives 4; a maximum of 2 gives 2.
        uint32_t imageCount = std::max(settings.imageCount, caps.minImageCount);
        if (caps.maxImageCount != 0)
            imageCount = std::min(imageCount, caps.maxImageCount);
        VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
        // When opaque is not offered, x & ~(x - 1) keeps only the lowest supported bit. Example:
        // supported 0b1010 gives 0b0010.
        if ((caps.supportedCompositeAlpha & alpha) == 0)
            alpha = static_cast<VkCompositeAlphaFlagBitsKHR>(caps.supportedCompositeAlpha &
                                                             ~(caps.supportedCompositeAlpha - 1));

        VkSwapchainCreateInfoKHR info{};

        info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
        info.surface = settings.surface;
        info.minImageCount = imageCount;
        info.imageFormat = settings.format.format;
        info.imageColorSpace = settings.format.colorSpace;
        info.imageExtent = extent;
        info.imageArrayLayers = 1;
        // Transfer source lets tests read a finished frame back.
        info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
        info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.preTransform = caps.currentTransform;
        info.compositeAlpha = alpha;
        info.presentMode = settings.presentMode;
        info.clipped = VK_TRUE;
        info.oldSwapchain = oldSwapChain;
        VkResult result = vkCreateSwapchainKHR(device.GetDevice(), &info, nullptr, &pSwapchain->handle);
        // The old swap chain has been handed over as oldSwapchain, so it is destroyed whether or
        // not the new one was created.
        if (oldSwapChain)
            vkDestroySwapchainKHR(device.GetDevice(), oldSwapChain, nullptr);
        if (result != VK_SUCCESS)
        {
            pSwapchain->handle = VK_NULL_HANDLE;
            Log("Vulkan", "cannot create the swap chain of %u x %u (error %d)", extent.width, extent.height,
                        result);
            return false;
        }
        pSwapchain->extent = extent;
        return true;
    }

    // The images are read with the usual two calls: one for the count, one for the handles. A
    // count of zero is treated as a failure.
    bool CreateSwapchainViews(Swapchain* pSwapchain, const VulkanDevice& vulkanDevice, VkFormat format)
    {
        if (!pSwapchain->handle)
            return true;
        VkDevice device = vulkanDevice.GetDevice();
        uint32_t count = 0;
        VkResult result = vkGetSwapchainImagesKHR(device, pSwapchain->handle, &count, nullptr);
        pSwapchain->images.resize(count);
        if (result == VK_SUCCESS)
            result = vkGetSwapchainImagesKHR(device, pSwapchain->handle, &count, pSwapchain->images.data());
        if (result != VK_SUCCESS || count == 0)
        {
            pSwapchain->images.clear();
            Log("Vulkan", "cannot get the swap chain's images (error %d)", result);
            return false;
        }

        // Every slot starts null, so a failure at view i leaves only real views before it and
        // nulls after it, which DestroySwapchainViews skips.
        pSwapchain->views.assign(count, VK_NULL_HANDLE);
        for (uint32_t i = 0; i < count; ++i)
        {
            VkImageViewCreateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
            info.image = pSwapchain->images[i];
            info.viewType = VK_IMAGE_VIEW_TYPE_2D;
            info.format = format;
            info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            result = vkCreateImageView(device, &info, nullptr, &pSwapchain->views[i]);
            if (result != VK_SUCCESS)
            {
                pSwapchain->views[i] = VK_NULL_HANDLE;
                Log("Vulkan", "cannot create a back-buffer view (error %d)", result);
                return false;
            }
        }

        VkSemaphoreCreateInfo semaphoreInfo{};

        semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        // Semaphores are only ever added, never removed, so they carry over when the swap chain is
        // re-created. Example: 3 left from the last swap chain and 4 images now means one new
        // semaphore.
        while (pSwapchain->readyToPresent.size() < count)
        {
            VkSemaphore semaphore = VK_NULL_HANDLE;
            result = vkCreateSemaphore(device, &semaphoreInfo, nullptr, &semaphore);
            if (result != VK_SUCCESS)
            {
                Log("Vulkan", "cannot create a semaphore (error %d)", result);
                return false;
            }
            pSwapchain->readyToPresent.push_back(semaphore);
        }
        return true;
    }

    // The images belong to the swap chain, so they are only forgotten here; just the views are
    // destroyed.
    void DestroySwapchainViews(Swapchain* pSwapchain, VkDevice device)
    {
        for (VkImageView view : pSwapchain->views)
            if (view)
                vkDestroyImageView(device, view, nullptr);
        pSwapchain->views.clear();
        pSwapchain->images.clear();
    }

    void DestroySwapchain(Swapchain* pSwapchain, VkDevice device)
    {
        DestroySwapchainViews(pSwapchain, device);
        // The views go first because they refer to this swap chain's images. DestroyDeviceObject
        // nulls the handle, so calling this twice does nothing.
        DestroyDeviceObject(device, pSwapchain->handle, vkDestroySwapchainKHR);
    }

    void DestroySwapchainSemaphores(Swapchain* pSwapchain, VkDevice device)
    {
        for (VkSemaphore semaphore : pSwapchain->readyToPresent)
            vkDestroySemaphore(device, semaphore, nullptr);
        // Clearing the list makes the next CreateSwapchainViews create a full set again.
        pSwapchain->readyToPresent.clear();
    }
}
