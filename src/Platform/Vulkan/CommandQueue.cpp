#include "CommandQueue.h"

#include "Engine/Core/Assert.h"

#include <algorithm>

namespace Zorva
{
    CommandQueue::CommandQueue(std::shared_ptr<VulkanDevice> device) : m_device(std::move(device))
    {
        m_queue = m_device->GetQueue();

        VkSemaphoreTypeCreateInfo typeInfo{};

        typeInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO;
        typeInfo.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
        typeInfo.initialValue = 0;
        VkSemaphoreCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        info.pNext = &typeInfo;
        vkCreateSemaphore(m_device->GetDevice(), &info, nullptr, &m_fence);
    }

    CommandQueue::~CommandQueue()
    {
        VkDevice device = m_device->GetDevice();
        while (!m_commandAllocatorQueue.empty())
        {
            vkDestroyCommandPool(device, m_commandAllocatorQueue.front().commandPool, nullptr);
            m_commandAllocatorQueue.pop();
        }
        for (const CommandAllocatorEntry& entry : m_openLists)
            vkDestroyCommandPool(device, entry.commandPool, nullptr);
        vkDestroySemaphore(device, m_fence, nullptr);
    }

    VkCommandBuffer CommandQueue::GetCommandList()
    {
        VkDevice device = m_device->GetDevice();
        CommandAllocatorEntry entry{};
        // Only the oldest pool is considered: if it is still in use, all younger ones are too.
        if (!m_commandAllocatorQueue.empty() && IsFenceComplete(m_commandAllocatorQueue.front().fenceValue))
        {
            entry = m_commandAllocatorQueue.front();
            m_commandAllocatorQueue.pop();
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
            vkAllocateCommandBuffers(device, &allocInfo, &entry.commandList);
            ++m_poolCount;
        }

        VkCommandBufferBeginInfo beginInfo{};

        beginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(entry.commandList, &beginInfo);
        m_openLists.push_back(entry);
        return entry.commandList;
    }

    uint64_t CommandQueue::Submit(VkCommandBuffer list, const SubmitSync* pSync)
    {
        auto it = std::find_if(m_openLists.begin(), m_openLists.end(),
                               [list](const CommandAllocatorEntry& entry) { return entry.commandList == list; });
        ZORVA_ASSERT_MSG(it != m_openLists.end(), "list comes from this queue's GetCommandList");
        if (it == m_openLists.end())
            return m_fenceValue;

        CommandAllocatorEntry entry = *it;
        m_openLists.erase(it);
        vkEndCommandBuffer(list);
        entry.fenceValue = QueueSubmit(list, pSync);
        m_commandAllocatorQueue.push(entry);
        return entry.fenceValue;
    }

    uint64_t CommandQueue::Signal() { return QueueSubmit(VK_NULL_HANDLE, nullptr); }

    uint64_t CommandQueue::QueueSubmit(VkCommandBuffer list, const SubmitSync* pSync)
    {
        ++m_fenceValue;

        // Binary semaphores ignore their entry in the value arrays.
        VkSemaphore signalSemaphores[2] = {m_fence, pSync ? pSync->signal : VK_NULL_HANDLE};
        uint64_t signalValues[2] = {m_fenceValue, 0};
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
        submit.commandBufferCount = list != VK_NULL_HANDLE ? 1 : 0;
        submit.pCommandBuffers = &list;
        submit.signalSemaphoreCount = timelineInfo.signalSemaphoreValueCount;
        submit.pSignalSemaphores = signalSemaphores;
        vkQueueSubmit(m_queue, 1, &submit, VK_NULL_HANDLE);
        return m_fenceValue;
    }

    bool CommandQueue::IsFenceComplete(uint64_t fenceValue) const
    {
        uint64_t completed = 0;
        vkGetSemaphoreCounterValue(m_device->GetDevice(), m_fence, &completed);
        return completed >= fenceValue;
    }

    void CommandQueue::WaitForFenceValue(uint64_t fenceValue)
    {
        if (IsFenceComplete(fenceValue))
            return;
        VkSemaphoreWaitInfo waitInfo{};
        waitInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO;
        waitInfo.semaphoreCount = 1;
        waitInfo.pSemaphores = &m_fence;
        waitInfo.pValues = &fenceValue;
        vkWaitSemaphores(m_device->GetDevice(), &waitInfo, UINT64_MAX);
    }

    void CommandQueue::Flush() { WaitForFenceValue(Signal()); }
}
