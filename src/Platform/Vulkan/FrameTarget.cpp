// FrameTarget: what the window's frames are drawn with, shared with what draws into them.
#include "FrameTarget.h"

#include "CommandQueue.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

namespace Zorva
{
    FrameTarget::~FrameTarget() { Release(); }

    void FrameTarget::Release()
    {
        // The render pass is destroyed through the device, so this comes before device.reset()
        // lets this holder's reference go.
        if (device)
            DestroyDeviceObject(device->GetDevice(), renderPass, vkDestroyRenderPass);
        renderPass = VK_NULL_HANDLE;
        // Only cleared: no command buffer is freed here.
        commandBuffer = VK_NULL_HANDLE;
        commandQueue.reset();
        device.reset();
        if (pWindow)
        {
            glfwDestroyWindow(pWindow);
            // Only while a window is held, so a second Release, such as the destructor's after an
            // explicit one, does not terminate GLFW again.
            glfwTerminate();
        }
        pWindow = nullptr;
        m_listeners.clear();
    }

    void FrameTarget::AddSwapchainListener(SwapchainListener* pListener) { m_listeners.push_back(pListener); }

    void FrameTarget::RemoveSwapchainListener(SwapchainListener* pListener)
    {
        // Erase-remove drops every copy of the pointer; an unknown pointer changes nothing.
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), pListener), m_listeners.end());
    }

    void FrameTarget::NotifyBeforeSwapchainRecreate()
    {
        // In the order the listeners were added.
        for (SwapchainListener* pListener : m_listeners)
            pListener->BeforeSwapchainRecreate();
    }

    // In reverse, so what was dropped last is rebuilt first.
    void FrameTarget::NotifyAfterSwapchainRecreate()
    {
        for (auto it = m_listeners.rbegin(); it != m_listeners.rend(); ++it)
            (*it)->AfterSwapchainRecreate();
    }
}
