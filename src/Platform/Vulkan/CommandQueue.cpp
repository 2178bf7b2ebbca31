/*
 * Wraps one device queue and a timeline semaphore, and recycles one-buffer command pools by the
 * counter value of the submission that last used them. GetCommandBuffer pops the oldest submitted
 * pool once the counter has passed its value, or else creates one; it then begins the pool's
 * buffer and lists it as open. Submit ends that buffer and submits it through QueueSubmit, which
 * takes the next counter value, then queues the entry with that value. The destructor destroys the
 * pools of both lists, then the semaphore.
 */
#include "CommandQueue.h"

#include "Engine/Core/Assert.h"

#include <algorithm>

namespace Zorva
{
    // Both the semaphore and m_timelineValue start at 0, so the first submission signals 1 and a
    // wait for 0 is met at once.
    CommandQueue::CommandQueue(std::shared_ptr<VulkanDevice> device) : m_device(std::move(device))
    {
        m_queue = m_device->GetQueue();

        VkSemaphoreTypeCreateInfo typeInfo{};

        typeInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO;
        typeInfo.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
        typeInfo.initialValue = 0;
        VkSemaphoreCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        // Without this chained struct the semaphore would be binary, and the counter calls below
        // could not be used on it.
        info.pNext = &typeInfo;
        vkCreateSemaphore(m_device->GetDevice(), &info, nullptr, &m_timeline);
    }

    CommandQueue::~CommandQueue()
    {
        VkDevice device = m_device->GetDevice();
        while (!m_submittedPools.empty())
        {
            // Destroying a pool also frees the command buffer allocated from it.
            vkDestroyCommandPool(device, m_submittedPools.front().commandPool, nullptr);
            m_submittedPools.pop();
        }
        for (const CommandPoolEntry& entry : m_openBuffers)
            vkDestroyCommandPool(device, entry.commandPool, nullptr);
        vkDestroySemaphore(device, m_timeline, nullptr);
    }

    VkCommandBuffer CommandQueue::GetCommandBuffer()
    {
        VkDevice device = m_device->GetDevice();
        CommandPoolEntry entry{};
        // Only the oldest pool is considered: if it is still in use, all younger ones are too.
        if (!m_submittedPools.empty() && IsTimelineValueReached(m_submittedPools.front().timelineValue))
        {
            entry = m_submittedPools.front();
            m_submittedPools.pop();
            // Flags 0 keeps the pool's memory for the next recording; the reset returns its buffer
            // to the initial state so it can begin again.
            vkResetCommandPool(device, entry.commandPool, 0);
        }
        else
        {
            VkCommandPoolCreateInfo poolInfo{};
            poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
            poolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
            poolInfo.queueFamilyIndex = m_device->GetQueueFamily();
            vkCreateCommandPool(device, &poolInfo, nullptr, &entry.commandPool);

            VkCommandBufferAllocateInfo allocInfo{};

            allocInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
            allocInfo.commandPool = entry.commandPool;
            allocInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
            allocInfo.commandBufferCount = 1;
            vkAllocateCommandBuffers(device, &allocInfo, &entry.commandBuffer);
            // Counts only new pools, so a reused pool leaves it unchanged.
            ++m_poolCount;
        }

        VkCommandBufferBeginInfo beginInfo{};

        beginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(entry.commandBuffer, &beginInfo);
        m_openBuffers.push_back(entry);
        return entry.commandBuffer;
    }

    uint64_t CommandQueue::Submit(VkCommandBuffer commandBuffer, const SubmitSync* pSync)
    {
        auto it = std::find_if(m_openBuffers.begin(), m_openBuffers.end(),
                               [commandBuffer](const CommandPoolEntry& entry) {
                                   return entry.commandBuffer == commandBuffer;
                               });
        ZORVA_ASSERT_MSG(it != m_openBuffers.end(), "the command buffer comes from this queue's GetCommandBuffer");
        // If the assertion lets execution go on, nothing is submitted and the latest value is
        // returned.
        if (it == m_openBuffers.end())
            return m_timelineValue;

        CommandPoolEntry entry = *it;
        m_openBuffers.erase(it);
        vkEndCommandBuffer(commandBuffer);
        entry.timelineValue = QueueSubmit(commandBuffer, pSync);
        m_submittedPools.push(entry);
        return entry.timelineValue;
    }

    uint64_t CommandQueue::Signal() { return QueueSubmit(VK_NULL_HANDLE, nullptr); }

    uint64_t CommandQueue::QueueSubmit(VkCommandBuffer commandBuffer, const SubmitSync* pSync)
    {
        // Raised before the submission is built, so the value signalled is the one returned;
        // Signal's empty submissions take values too.
        ++m_timelineValue;

        // Binary semaphores ignore their entry in the value arrays.
        VkSemaphore signalSemaphores[2] = {m_timeline, pSync ? pSync->signal : VK_NULL_HANDLE};
        // Example: a third submission with pSync->signal set signals {timeline, signal} with
        // values {3, 0} and a count of 2; without it, only the timeline is signalled, with 3.
        uint64_t signalValues[2] = {m_timelineValue, 0};
        uint64_t waitValue = pSync ? pSync->waitValue : 0;

        VkTimelineSemaphoreSubmitInfo timelineInfo{};

        timelineInfo.sType = VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO;
        timelineInfo.signalSemaphoreValueCount = signalSemaphores[1] != VK_NULL_HANDLE ? 2 : 1;
        timelineInfo.pSignalSemaphoreValues = signalValues;

        VkSubmitInfo submit{};

        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.pNext = &timelineInfo;
        if (pSync && pSync->wait != VK_NULL_HANDLE)
        {
            timelineInfo.waitSemaphoreValueCount = 1;
            timelineInfo.pWaitSemaphoreValues = &waitValue;
            submit.waitSemaphoreCount = 1;
            submit.pWaitSemaphores = &pSync->wait;
            submit.pWaitDstStageMask = &pSync->waitStage;
        }
        // With no buffer the count is 0, so the pointer to the null local is never read.
        submit.commandBufferCount = commandBuffer != VK_NULL_HANDLE ? 1 : 0;
        submit.pCommandBuffers = &commandBuffer;
        submit.signalSemaphoreCount = timelineInfo.signalSemaphoreValueCount;
        submit.pSignalSemaphores = signalSemaphores;
        // No fence: completion is seen only through the timeline.
        vkQueueSubmit(m_queue, 1, &submit, VK_NULL_HANDLE);
        return m_timelineValue;
    }

    bool CommandQueue::IsTimelineValueReached(uint64_t timelineValue) const
    {
        uint64_t completed = 0;
        vkGetSemaphoreCounterValue(m_device->GetDevice(), m_timeline, &completed);
        return completed >= timelineValue;
    }

    void CommandQueue::WaitForTimelineValue(uint64_t timelineValue)
    {
        if (IsTimelineValueReached(timelineValue))
            return;
        VkSemaphoreWaitInfo waitInfo{};
        waitInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO;
        waitInfo.semaphoreCount = 1;
        waitInfo.pSemaphores = &m_timeline;
        waitInfo.pValues = &timelineValue;
        vkWaitSemaphores(m_device->GetDevice(), &waitInfo, UINT64_MAX);
    }

    // Signal's value is reached only after every earlier submission on this queue, so waiting on
    // it empties the queue.
    void CommandQueue::Flush() { WaitForTimelineValue(Signal()); }
}
