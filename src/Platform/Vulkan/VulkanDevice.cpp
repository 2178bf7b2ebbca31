/*
 * Builds the Vulkan instance and the logical device that the rest of the platform code shares.
 * CreateInstance may add the validation layer and a debug messenger, whose callback counts and
 * logs each warning or error. CreateDevice turns every physical device into an AdapterCandidate
 * and lets ChooseAdapter pick one. It then creates one graphics queue with timeline semaphores
 * enabled and keeps the chosen device's properties and memory properties. FindMemoryType and the
 * buffer helpers depend on that state, so the calls must run in order: CreateInstance, then
 * CreateDevice, then everything else. The destructor tears things down in reverse: device,
 * surface, messenger, instance.
 */
#include "VulkanDevice.h"
#include "Engine/Core/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Zorva
{
    namespace
    {
        const char* ValidationLayer = "VK_LAYER_KHRONOS_validation";

        // This is atomic so that increments from the callback and reads from
        // ValidationMessageCount need no lock.
        std::atomic<uint32_t> g_validationMessages{0};

        // Returning VK_FALSE lets the Vulkan call that raised the message carry on. Stderr is
        // flushed so the message is out even if the process ends right after. A missing message
        // prints as "?".
        VKAPI_ATTR VkBool32 VKAPI_CALL OnValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                           VkDebugUtilsMessageTypeFlagsEXT,
                                                           const VkDebugUtilsMessengerCallbackDataEXT* pData, void*)
        {
            ++g_validationMessages;
            LogError("Vulkan validation", "%s", pData && pData->pMessage ? pData->pMessage : "?");
            std::fflush(stderr);
            return VK_FALSE;
        }

        bool EnvironmentFlag(const char* name)
        {
            const char* value = std::getenv(name);
            // Only the exact value "1" counts; "true" or "yes" do not.
            return value && std::strcmp(value, "1") == 0;
        }

        bool LayerInstalled(const char* name)
        {
            uint32_t count = 0;
            // If enumeration yields nothing, the count stays 0 and the layer is reported as
            // missing, so validation is simply not used.
            vkEnumerateInstanceLayerProperties(&count, nullptr);
            std::vector<VkLayerProperties> layers(count);
            vkEnumerateInstanceLayerProperties(&count, layers.data());
            for (const VkLayerProperties& layer : layers)
                if (std::strcmp(layer.layerName, name) == 0)
                    return true;
            return false;
        }

        bool HasDeviceExtension(VkPhysicalDevice physicalDevice, const char* name)
        {
            uint32_t count = 0;
            vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, nullptr);
            std::vector<VkExtensionProperties> extensions(count);
            vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, extensions.data());
            for (const VkExtensionProperties& extension : extensions)
                if (std::strcmp(extension.extensionName, name) == 0)
                    return true;
            return false;
        }

        // A queue family with graphics that can present to `surface` (any graphics family
        // without a surface), or UINT32_MAX.
        uint32_t FindQueueFamily(VkPhysicalDevice physicalDevice, VkSurfaceKHR surface)
        {
            uint32_t count = 0;
            vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &count, nullptr);
            std::vector<VkQueueFamilyProperties> families(count);
            vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &count, families.data());
            for (uint32_t i = 0; i < count; ++i)
            {
                if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) == 0)
                    continue;
                // The flag starts true, so without a surface the first family with graphics wins.
                // With a surface, it must also be able to present there.
                VkBool32 presents = VK_TRUE;
                if (surface != VK_NULL_HANDLE)
                    vkGetPhysicalDeviceSurfaceSupportKHR(physicalDevice, i, surface, &presents);
                if (presents)
                    return i;
            }
            return UINT32_MAX;
        }

        // This feature query is only valid on a 1.2 device. CreateDevice tests apiVersion first in
        // a short-circuit &&, so it never reaches this call for older devices.
        bool SupportsTimelineSemaphores(VkPhysicalDevice physicalDevice)
        {
            VkPhysicalDeviceVulkan12Features features12{};
            features12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
            VkPhysicalDeviceFeatures2 features{};
            features.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
            features.pNext = &features12;
            vkGetPhysicalDeviceFeatures2(physicalDevice, &features);
            return features12.timelineSemaphore == VK_TRUE;
        }
    }

    // In the first pass, a strictly larger heap is needed to replace the current best, so ties
    // keep the earlier device. Example: usable [integrated 512 MB, discrete 8 GB, CPU] gives 1. If
    // only the CPU device is usable, the first pass finds nothing and the second returns 0.
    int ChooseAdapter(const std::vector<AdapterCandidate>& candidates)
    {
        int best = -1;
        for (size_t i = 0; i < candidates.size(); ++i)
        {
            const AdapterCandidate& candidate = candidates[i];
            if (!candidate.usable || candidate.type == VK_PHYSICAL_DEVICE_TYPE_CPU)
                continue;
            if (best < 0 || candidate.deviceLocalBytes > candidates[best].deviceLocalBytes)
                best = static_cast<int>(i);
        }
        if (best >= 0)
            return best;
        for (size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i].usable)
                return static_cast<int>(i);
        return -1;
    }

    bool ValidationRequested()
    {
#ifndef NDEBUG
        const bool debugBuild = true;
#else
        const bool debugBuild = false;
#endif
        // Debug builds always ask for validation. Release builds ask only when either environment
        // variable is exactly "1".
        return debugBuild || EnvironmentFlag("ZORVA_VALIDATION") || EnvironmentFlag("ZORVIGIL_VALIDATION");
    }

    uint32_t ValidationMessageCount() { return g_validationMessages.load(); }

    // Each handle is checked, so an object whose setup stopped partway is torn down correctly. The
    // messenger's destroy function is an extension entry point, so it is looked up through the
    // instance, which must still exist at that point.
    VulkanDevice::~VulkanDevice()
    {
        if (m_device != VK_NULL_HANDLE)
            vkDestroyDevice(m_device, nullptr);
        if (m_surface != VK_NULL_HANDLE)
            vkDestroySurfaceKHR(m_instance, m_surface, nullptr);
        if (m_messenger != VK_NULL_HANDLE)
        {
            auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
                vkGetInstanceProcAddr(m_instance, "vkDestroyDebugUtilsMessengerEXT"));
            if (destroy)
                destroy(m_instance, m_messenger, nullptr);
        }
        if (m_instance != VK_NULL_HANDLE)
            vkDestroyInstance(m_instance, nullptr);
    }

    bool VulkanDevice::CreateInstance(const char* const* extensions, uint32_t extensionCount)
    {
        // The caller's extensions are copied so the debug-utils extension can be appended without
        // touching the caller's array.
        std::vector<const char*> enabledExtensions(extensions, extensions + extensionCount);
        std::vector<const char*> layers;
        // Validation needs both a request and an installed layer, so a missing layer never makes
        // instance creation fail.
        bool validation = ValidationRequested() && LayerInstalled(ValidationLayer);
        if (validation)
        {
            layers.push_back(ValidationLayer);
            enabledExtensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
        }

        VkApplicationInfo appInfo{};

        appInfo.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
        appInfo.pApplicationName = "Zorvigil";
        appInfo.pEngineName = "Zorva";
        appInfo.apiVersion = VK_API_VERSION_1_2;

        // Chained into the instance too, so instance creation and destruction are checked.
        VkDebugUtilsMessengerCreateInfoEXT messengerInfo{};
        messengerInfo.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
        messengerInfo.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
        messengerInfo.pfnUserCallback = &OnValidationMessage;

        VkInstanceCreateInfo info{};

        info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
        info.pNext = validation ? &messengerInfo : nullptr;
        info.pApplicationInfo = &appInfo;
        info.enabledLayerCount = static_cast<uint32_t>(layers.size());
        info.ppEnabledLayerNames = layers.data();
        info.enabledExtensionCount = static_cast<uint32_t>(enabledExtensions.size());
        info.ppEnabledExtensionNames = enabledExtensions.data();
        VkResult result = vkCreateInstance(&info, nullptr, &m_instance);
        if (result != VK_SUCCESS)
        {
            m_instance = VK_NULL_HANDLE;
            Log("Vulkan", "cannot create an instance (error %d); is a Vulkan driver installed?", result);
            return false;
        }

        if (validation)
        {
            auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
                vkGetInstanceProcAddr(m_instance, "vkCreateDebugUtilsMessengerEXT"));
            // If the messenger cannot be made, m_messenger stays null and the destructor skips it;
            // the instance is still reported as created.
            if (create)
                create(m_instance, &messengerInfo, nullptr, &m_messenger);
        }
        return true;
    }

    bool VulkanDevice::CreateDevice(VkSurfaceKHR surface)
    {
        // The surface is stored before anything can fail, so the destructor destroys it even when
        // no device fits.
        m_surface = surface;
        uint32_t count = 0;
        vkEnumeratePhysicalDevices(m_instance, &count, nullptr);
        std::vector<VkPhysicalDevice> physicalDevices(count);
        vkEnumeratePhysicalDevices(m_instance, &count, physicalDevices.data());

        std::vector<AdapterCandidate> candidates(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            VkPhysicalDeviceProperties properties;
            vkGetPhysicalDeviceProperties(physicalDevices[i], &properties);
            VkPhysicalDeviceMemoryProperties memory;
            vkGetPhysicalDeviceMemoryProperties(physicalDevices[i], &memory);

            AdapterCandidate& candidate = candidates[i];
            candidate.type = properties.deviceType;
            // Example: heaps of 256 MB and 8 GB that are device-local plus a 16 GB host heap give
            // 8 GB.
            for (uint32_t h = 0; h < memory.memoryHeapCount; ++h)
                if ((memory.memoryHeaps[h].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) &&
                    memory.memoryHeaps[h].size > candidate.deviceLocalBytes)
                    candidate.deviceLocalBytes = memory.memoryHeaps[h].size;
            // The order matters: the API version is checked before the feature query that needs
            // it. The swap-chain extension is only required when there is a surface to present to.
            candidate.usable = properties.apiVersion >= VK_API_VERSION_1_2 &&
                               FindQueueFamily(physicalDevices[i], surface) != UINT32_MAX &&
                               SupportsTimelineSemaphores(physicalDevices[i]) &&
                               (surface == VK_NULL_HANDLE ||
                                HasDeviceExtension(physicalDevices[i], VK_KHR_SWAPCHAIN_EXTENSION_NAME));
        }

        int chosen = ChooseAdapter(candidates);
        if (chosen < 0)
        {
            Log("Vulkan", "no graphics device with Vulkan 1.2%s was found",
                        surface != VK_NULL_HANDLE ? " that can present to the window" : "");
            return false;
        }

        m_physicalDevice = physicalDevices[chosen];
        vkGetPhysicalDeviceProperties(m_physicalDevice, &m_properties);
        vkGetPhysicalDeviceMemoryProperties(m_physicalDevice, &m_memoryProperties);
        // This cannot be UINT32_MAX, because the chosen device was only usable if the same search
        // succeeded.
        m_queueFamily = FindQueueFamily(m_physicalDevice, surface);

        float priority = 1.0f;
        VkDeviceQueueCreateInfo queueInfo{};
        queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
        queueInfo.queueFamilyIndex = m_queueFamily;
        queueInfo.queueCount = 1;
        queueInfo.pQueuePriorities = &priority;

        // The command queue counts its submissions on a timeline semaphore.
        VkPhysicalDeviceVulkan12Features features12{};
        features12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
        features12.timelineSemaphore = VK_TRUE;

        const char* swapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
        VkDeviceCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
        // Enables the timeline semaphores that SupportsTimelineSemaphores already confirmed for
        // this device.
        info.pNext = &features12;
        info.queueCreateInfoCount = 1;
        info.pQueueCreateInfos = &queueInfo;
        // Without a surface the count is 0, so the extension name pointer is ignored.
        info.enabledExtensionCount = surface != VK_NULL_HANDLE ? 1 : 0;
        info.ppEnabledExtensionNames = &swapchainExtension;
        VkResult result = vkCreateDevice(m_physicalDevice, &info, nullptr, &m_device);
        if (result != VK_SUCCESS)
        {
            m_device = VK_NULL_HANDLE;
            Log("Vulkan", "cannot create the device on %s (error %d)", m_properties.deviceName, result);
            return false;
        }
        // Queue 0 is the only one requested from this family.
        vkGetDeviceQueue(m_device, m_queueFamily, 0, &m_queue);
        return true;
    }

    // Returns the lowest index whose bit is set in typeBits and whose flags include all of
    // properties. Example: typeBits 0b0110 asking for host-visible, where type 1 is device-local
    // only and type 2 is host-visible, gives 2.
    uint32_t VulkanDevice::FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties) const
    {
        for (uint32_t i = 0; i < m_memoryProperties.memoryTypeCount; ++i)
            if ((typeBits & (1u << i)) && (m_memoryProperties.memoryTypes[i].propertyFlags & properties) == properties)
                return i;
        return UINT32_MAX;
    }

    bool CreateBuffer(const VulkanDevice& device, VkDeviceSize size, VkBufferUsageFlags usage,
                      VkMemoryPropertyFlags properties, VulkanBuffer* pBuffer)
    {
        VkDevice vkDevice = device.GetDevice();
        // The buffer is built in a local and copied out only on success, so *pBuffer is left
        // untouched on failure. The size field records the size asked for, while the allocation
        // uses requirements.size, which may be larger.
        VulkanBuffer buffer;
        buffer.size = size;

        const VkBufferCreateInfo info{.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO,
                                      .size = size,
                                      .usage = usage,
                                      .sharingMode = VK_SHARING_MODE_EXCLUSIVE};
        if (vkCreateBuffer(vkDevice, &info, nullptr, &buffer.buffer) != VK_SUCCESS)
            return false;

        VkMemoryRequirements requirements;
        vkGetBufferMemoryRequirements(vkDevice, buffer.buffer, &requirements);
        VkMemoryAllocateInfo allocInfo{};
        allocInfo.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        allocInfo.allocationSize = requirements.size;
        allocInfo.memoryTypeIndex = device.FindMemoryType(requirements.memoryTypeBits, properties);
        if (allocInfo.memoryTypeIndex == UINT32_MAX ||
            vkAllocateMemory(vkDevice, &allocInfo, nullptr, &buffer.memory) != VK_SUCCESS)
        {
            // The buffer was created but has no memory, so it alone is destroyed before returning.
            vkDestroyBuffer(vkDevice, buffer.buffer, nullptr);
            return false;
        }
        vkBindBufferMemory(vkDevice, buffer.buffer, buffer.memory, 0);
        *pBuffer = buffer;
        return true;
    }

    void DestroyBuffer(const VulkanDevice& device, VulkanBuffer* pBuffer)
    {
        // The buffer goes before its memory. Resetting the struct nulls both handles and the size,
        // so a second call does nothing.
        DestroyDeviceObject(device.GetDevice(), pBuffer->buffer, vkDestroyBuffer);
        DestroyDeviceObject(device.GetDevice(), pBuffer->memory, vkFreeMemory);
        *pBuffer = VulkanBuffer{};
    }
}
