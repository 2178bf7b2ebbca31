#pragma once

#include "VulkanDevice.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

namespace Zorva
{
    // One Vulkan queue with a timeline semaphore as its fence. Hands out command lists that are
    // open for recording and recycles their pools: a pool is reset only once the fence value of
    // the submission that used it has been reached. A command buffer cannot move between pools,
    // so each list travels with the pool it was allocated from.
    class CommandQueue
    {
    public:
        // Binary semaphores a submission waits on and signals besides the fence: the frame's
        // image-acquired and ready-to-present semaphores. A timeline semaphore may be waited on
        // too, with `waitValue`.
        struct SubmitSync
        {
            VkSemaphore wait = VK_NULL_HANDLE;
            uint64_t waitValue = 0;
            VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
            VkSemaphore signal = VK_NULL_HANDLE;
        };

        explicit CommandQueue(std::shared_ptr<VulkanDevice> device);
        ~CommandQueue();
        CommandQueue(const CommandQueue&) = delete;
        CommandQueue& operator=(const CommandQueue&) = delete;

        // A list open for recording, on the oldest pool whose work has finished, or a new one.
        VkCommandBuffer GetCommandList();
        // Ends and submits the list; returns the fence value that marks the end of this submission.
        uint64_t Submit(VkCommandBuffer list, const SubmitSync* pSync = nullptr);

        uint64_t Signal();
        bool IsFenceComplete(uint64_t fenceValue) const;
        // Blocks until the fence reaches `fenceValue`; returns at once if it already has.
        void WaitForFenceValue(uint64_t fenceValue);
        // Returns once the GPU has finished everything submitted before the call.
        void Flush();

        VkQueue GetVkQueue() const { return m_queue; }
        // Pools created so far (each one holds one list).
        size_t GetCommandPoolCount() const { return m_poolCount; }

    private:
        struct CommandAllocatorEntry
        {
            uint64_t fenceValue;
            VkCommandPool commandPool;
            VkCommandBuffer commandList;
        };

        // Signals the fence's next value once `list` (or, with none, all earlier work) completes.
        uint64_t QueueSubmit(VkCommandBuffer list, const SubmitSync* pSync);

        std::shared_ptr<VulkanDevice> m_device;
        VkQueue m_queue = VK_NULL_HANDLE;
        VkSemaphore m_fence = VK_NULL_HANDLE;
        uint64_t m_fenceValue = 0;
        std::queue<CommandAllocatorEntry> m_commandAllocatorQueue; // oldest submission first
        std::vector<CommandAllocatorEntry> m_openLists;             // handed out, not yet executed
        size_t m_poolCount = 0;
    };
}
