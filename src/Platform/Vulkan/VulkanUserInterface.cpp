// VulkanUserInterface: Dear ImGui on the frame target, rebuilt around swap-chain re-creation.
#include "VulkanUserInterface.h"

#include "CommandQueue.h"
#include "Engine/Core/Log.h"
#include "Engine/InterfaceLayout.h"
#include "Engine/InterfaceScale.h"

#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_vulkan.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    // Keys pressed since the last frame. The library's GLFW backend only keeps whether a key is
    // down, so a tap shorter than a frame (a quick press at a low frame rate) would vanish.
    bool s_keyPressed[512] = {};

    // Installed before the library's own callback, which calls it after its own work.
    void KeyTapCallback(GLFWwindow*, int key, int, int action, int)
    {
        if (action == GLFW_PRESS && key >= 0 && key < 512)
            s_keyPressed[key] = true;
    }
}

// Exported by Dear ImGui 1.86's Vulkan backend but not declared in its header.
bool ImGui_ImplVulkan_CreateDeviceObjects();
void ImGui_ImplVulkan_DestroyDeviceObjects();

namespace Zorva
{
    namespace
    {
        void CheckImGuiVulkanResult(VkResult result)
        {
            if (result < 0)
            {
                LogError("User interface", "Vulkan call failed (error %d)", result);
                std::abort();
            }
        }
    }

    // On a command buffer of the frame target's queue, waited for.
    void VulkanUserInterface::UploadFonts()
    {
        CommandQueue* pQueue = m_frames->commandQueue.get();
        VkCommandBuffer commandBuffer = pQueue->GetCommandBuffer();
        ImGui_ImplVulkan_CreateFontsTexture(commandBuffer);
        pQueue->WaitForTimelineValue(pQueue->Submit(commandBuffer));
        ImGui_ImplVulkan_DestroyFontUploadObjects();
    }

    void VulkanUserInterface::Init(Window*, GraphicsDevice*)
    {
        const VulkanDevice& device = *m_frames->device;

        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::StyleColorsDark();
        // Every menu window is fixed and unsaved: no layout file, beside the binary or anywhere.
        ImGui::GetIO().IniFilename = nullptr;
        if (const char* pLayoutLog = std::getenv("ZORVA_UI_LAYOUT_LOG"))
            m_layoutLog.open(pLayoutLog, std::ios::out | std::ios::trunc);
        ApplyUiScale();

        glfwSetKeyCallback(m_frames->pWindow, KeyTapCallback);
        ImGui_ImplGlfw_InitForVulkan(m_frames->pWindow, true);

        // One combined image sampler for the font texture; reset whenever the renderer is rebuilt.
        VkDescriptorPoolSize poolSize{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1};
        VkDescriptorPoolCreateInfo poolInfo{};
        poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
        poolInfo.maxSets = 1;
        poolInfo.poolSizeCount = 1;
        poolInfo.pPoolSizes = &poolSize;
        vkCreateDescriptorPool(device.GetDevice(), &poolInfo, nullptr, &m_descriptorPool);

        ImGui_ImplVulkan_InitInfo info{};
        info.Instance = device.GetInstance();
        info.PhysicalDevice = device.GetPhysicalDevice();
        info.Device = device.GetDevice();
        info.QueueFamily = device.GetQueueFamily();
        info.Queue = device.GetQueue();
        info.DescriptorPool = m_descriptorPool;
        info.Subpass = 0;
        info.MinImageCount = FrameTarget::BackBufferCount;
        info.ImageCount = FrameTarget::BackBufferCount;
        info.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
        info.CheckVkResultFn = &CheckImGuiVulkanResult;
        ImGui_ImplVulkan_Init(&info, m_frames->renderPass);

        UploadFonts();
        m_frames->AddSwapchainListener(this);
    }

    void VulkanUserInterface::BeforeSwapchainRecreate() { ImGui_ImplVulkan_DestroyDeviceObjects(); }

    // The rebuild allocates the font texture's descriptor set again, so the pool is emptied first;
    // dropping the device objects also dropped the font texture. The "Monitor" scale follows the
    // window's new height.
    void VulkanUserInterface::AfterSwapchainRecreate()
    {
        ApplyUiScale();
        vkResetDescriptorPool(m_frames->device->GetDevice(), m_descriptorPool, 0);
        ImGui_ImplVulkan_CreateDeviceObjects();
        UploadFonts();
    }

    bool VulkanUserInterface::ApplyUiScale()
    {
        // A HiDPI monitor reports 2.0 or so; the user interface grows with it, and with a tall
        // window on one that does not.
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        glfwGetWindowContentScale(m_frames->pWindow, &scaleX, &scaleY);
        int width = 0;
        int height = 0;
        glfwGetWindowSize(m_frames->pWindow, &width, &height);
        const float scale = ChooseUiScale(m_uiScalePercent, scaleY, static_cast<float>(height));
        if (scale == m_appliedScale)
            return false;
        m_appliedScale = scale;
        Zorva::ApplyUiScale(scale);
        if (m_layoutLog.is_open())
            m_layoutLog << "scale " << UiScale() << std::endl;
        return true;
    }

    // Each window the first time it shows, and each fault once; bounded, as a run may be long. A
    // fault counts from its second frame in a row: a window sized to its content takes the size of
    // grown content (a figure gaining a digit) one frame late.
    void VulkanUserInterface::WriteLayoutLog()
    {
        constexpr size_t MaxLines = 2000;
        auto write = [this](const std::string& line) {
            if (m_layoutLines.size() < MaxLines && m_layoutLines.insert(line).second)
                m_layoutLog << line << std::endl;
        };
        for (ImGuiWindow* pWindow : ImGui::GetCurrentContext()->Windows)
            if (pWindow->Active && !pWindow->Hidden && (pWindow->Flags & ImGuiWindowFlags_ChildWindow) == 0)
                write(std::string("window ") + pWindow->Name);
        std::set<std::string> faults;
        for (const LayoutFault& fault : FindLayoutFaults())
            faults.insert(DescribeLayoutFault(fault));
        for (const std::string& fault : faults)
            if (m_lastFaults.count(fault) != 0)
                write(fault);
        m_lastFaults = std::move(faults);
    }

    void VulkanUserInterface::Shutdown()
    {
        if (!m_frames)
            return;
        m_frames->RemoveSwapchainListener(this);
        ImGui_ImplVulkan_Shutdown();
        DestroyDeviceObject(m_frames->device->GetDevice(), m_descriptorPool, vkDestroyDescriptorPool);
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
        m_frames.reset();
    }

    void VulkanUserInterface::NewFrame()
    {
        ImGui_ImplVulkan_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        HoldTappedKeys();
        ReadGamepadExtras();
        ImGui::NewFrame();
    }

    void VulkanUserInterface::HoldTappedKeys()
    {
        ImGuiIO& io = ImGui::GetIO();
        for (int key = 0; key < 512; ++key)
        {
            // A key held for a tap last frame is let go now, unless it went down again.
            if (m_heldForTap[key] && !s_keyPressed[key])
                io.KeysDown[key] = false;
            m_heldForTap[key] = s_keyPressed[key] && !io.KeysDown[key];
            if (m_heldForTap[key])
                io.KeysDown[key] = true;
            s_keyPressed[key] = false;
        }
    }

    void VulkanUserInterface::ReadGamepadExtras()
    {
        ImGuiIO& io = ImGui::GetIO();
        GLFWgamepadstate state;
        const bool pad = (io.ConfigFlags & ImGuiConfigFlags_NavEnableGamepad) != 0 &&
                         glfwGetGamepadState(GLFW_JOYSTICK_1, &state) == GLFW_TRUE;
        io.KeysDown[GamepadStartKey] = pad && state.buttons[GLFW_GAMEPAD_BUTTON_START] == GLFW_PRESS;
        io.KeysDown[GamepadBackKey] = pad && state.buttons[GLFW_GAMEPAD_BUTTON_BACK] == GLFW_PRESS;
    }

    void VulkanUserInterface::Render()
    {
        ImGui::Render();
        if (m_layoutLog.is_open())
            WriteLayoutLog();
        // The user interface goes into the render pass the scene was drawn in; its pipeline has
        // no depth test, so it lies on top.
        VkCommandBuffer commandBuffer = m_frames->commandBuffer;
        if (commandBuffer != VK_NULL_HANDLE)
            ImGui_ImplVulkan_RenderDrawData(ImGui::GetDrawData(), commandBuffer);
    }
}
