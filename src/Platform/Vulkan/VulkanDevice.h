#pragma once

// The Vulkan instance and logical device every platform object shares. The window, the
// graphics device and the user interface each hold a std::shared_ptr to it; the last one to let
// go destroys the device and the instance, so every object made on it must be gone by then
// (the validation layer reports anything left over).

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Zorva
{
    // What adapter choice needs to know about one physical device.
    struct AdapterCandidate
    {
        VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
        VkDeviceSize deviceLocalBytes = 0; // largest device-local heap
        bool usable = false;               // Vulkan 1.2, a graphics queue that can present, swap chains
    };

    // Index of the adapter to use, or -1 when none is usable. Devices that are not CPU devices
    // come first and the one with the largest device-local heap wins (ties keep the first);
    // without one, the first usable device of any type (a software driver).
    int ChooseAdapter(const std::vector<AdapterCandidate>& candidates);

    // True when the validation layer should be asked for: debug builds, or ZORVA_VALIDATION=1
    // (ZORVIGIL_VALIDATION=1 is read too).
    bool ValidationRequested();

    // Validation messages of warning and error severity seen by this process. Each is also
    // printed to standard error as "Vulkan validation: <message>".
    uint32_t ValidationMessageCount();

    class VulkanDevice
    {
    public:
        VulkanDevice() = default;
        ~VulkanDevice();
        VulkanDevice(const VulkanDevice&) = delete;
        VulkanDevice& operator=(const VulkanDevice&) = delete;

        // The instance with the given extensions (the window system's surface extensions, or
        // none for off-screen use), and the validation layer when requested and installed.
        // Prints one line and returns false on failure.
        bool CreateInstance(const char* const* extensions, uint32_t extensionCount);

        // Chooses the adapter and creates the device with one graphics queue. With a surface the
        // queue must be able to present to it and the swap-chain extension is enabled; the device
        // takes the surface over, even on failure, and destroys it after itself, before the
        // instance. Prints one line and returns false when no device fits.
        bool CreateDevice(VkSurfaceKHR surface);

        // Memory type with all of `properties` among `typeBits`; UINT32_MAX if there is none.
        uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties) const;

        VkInstance GetInstance() const { return m_instance; }
        VkPhysicalDevice GetPhysicalDevice() const { return m_physicalDevice; }
        VkDevice GetDevice() const { return m_device; }
        VkQueue GetQueue() const { return m_queue; }
        uint32_t GetQueueFamily() const { return m_queueFamily; }
        const VkPhysicalDeviceProperties& GetProperties() const { return m_properties; }

    private:
        VkInstance m_instance = VK_NULL_HANDLE;
        VkDebugUtilsMessengerEXT m_messenger = VK_NULL_HANDLE;
        VkSurfaceKHR m_surface = VK_NULL_HANDLE;
        VkPhysicalDevice m_physicalDevice = VK_NULL_HANDLE;
        VkPhysicalDeviceProperties m_properties{};
        VkPhysicalDeviceMemoryProperties m_memoryProperties{};
        VkDevice m_device = VK_NULL_HANDLE;
        VkQueue m_queue = VK_NULL_HANDLE;
        uint32_t m_queueFamily = 0;
    };

    // Destroys a device object when there is one and forgets it, so a second call does nothing.
    template <class Handle>
    void DestroyDeviceObject(VkDevice device, Handle& handle,
                             void (*destroy)(VkDevice, Handle, const VkAllocationCallbacks*))
    {
        if (handle != VK_NULL_HANDLE)
            destroy(device, handle, nullptr);
        handle = VK_NULL_HANDLE;
    }

    // A buffer with its own memory allocation.
    struct VulkanBuffer
    {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        VkDeviceSize size = 0;
    };

    // False (and nothing allocated) when the buffer or its memory cannot be created.
    bool CreateBuffer(const VulkanDevice& device, VkDeviceSize size, VkBufferUsageFlags usage,
                      VkMemoryPropertyFlags properties, VulkanBuffer* pBuffer);
    void DestroyBuffer(const VulkanDevice& device, VulkanBuffer* pBuffer);
}
