#pragma once

#include "VulkanDevice.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

namespace Zorva
{
    // One Vulkan queue with a timeline semaphore that counts its submissions: submission n
    // signals value n. Hands out command buffers open for recording and recycles their pools: a
    // pool is reset only once the timeline has reached the value of the submission that used it.
    // A command buffer cannot move between pools, so each one travels with the pool it was
    // allocated from.
    class CommandQueue
    {
    public:
        // Binary semaphores a submission waits on and signals besides the timeline: the frame's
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

        // A command buffer open for recording, on the oldest pool whose work has finished, or a new one.
        VkCommandBuffer GetCommandBuffer();
        // Ends and submits the command buffer; returns the timeline value that marks the end of
        // this submission.
        uint64_t Submit(VkCommandBuffer commandBuffer, const SubmitSync* pSync = nullptr);

        // A submission of no work: its value is reached once everything before it has finished.
        uint64_t Signal();
        bool IsTimelineValueReached(uint64_t timelineValue) const;
        // Blocks until the timeline reaches `timelineValue`; returns at once if it already has.
        void WaitForTimelineValue(uint64_t timelineValue);
        // Returns once the GPU has finished everything submitted before the call.
        void Flush();

        VkQueue GetVkQueue() const { return m_queue; }
        // Pools created so far (each one holds one command buffer).
        size_t GetCommandPoolCount() const { return m_poolCount; }

    private:
        struct CommandPoolEntry
        {
            uint64_t timelineValue;
            VkCommandPool commandPool;
            VkCommandBuffer commandBuffer;
        };

        // Signals the timeline's next value once `commandBuffer` (or, with none, all earlier work) completes.
        uint64_t QueueSubmit(VkCommandBuffer commandBuffer, const SubmitSync* pSync);

        std::shared_ptr<VulkanDevice> m_device;
        VkQueue m_queue = VK_NULL_HANDLE;
        VkSemaphore m_timeline = VK_NULL_HANDLE;
        uint64_t m_timelineValue = 0; // of the latest submission
        std::queue<CommandPoolEntry> m_submittedPools; // oldest submission first
        std::vector<CommandPoolEntry> m_openBuffers;             // handed out, not yet executed
        size_t m_poolCount = 0;
    };
}
