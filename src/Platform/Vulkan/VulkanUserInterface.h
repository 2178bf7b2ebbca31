#pragma once

#include "VulkanDevice.h"

#include "Engine/UserInterface.h"

#include <vulkan/vulkan.h>

#include <memory>

// Exported by Dear ImGui 1.86's Vulkan backend but not declared in its header. The window
// drops and rebuilds the renderer's device objects around a swap-chain re-creation.
bool ImGui_ImplVulkan_CreateDeviceObjects();
void ImGui_ImplVulkan_DestroyDeviceObjects();

namespace Zorva
{
    class CommandQueue;
    class VulkanWindow;

    // Uploads the font atlas on a command buffer of `pQueue` and waits for it.
    void UploadUserInterfaceFonts(CommandQueue* pQueue);

    // Dear ImGui on the window (GLFW backend) and its render pass (Vulkan backend). The user
    // interface is recorded into the frame's render pass after the scene, without depth testing.
    class VulkanUserInterface final : public UserInterface
    {
    public:
        void Init(Window* window, GraphicsDevice* device) override;
        void Shutdown() override;
        void NewFrame() override;
        void Render() override;

        // User-interface scale in percent, before Init; 0 takes the monitor's content scale.
        void SetUiScale(int percent) { m_uiScalePercent = percent; }

    private:
        void ApplyUiScale();

        VulkanWindow* m_pWindow = nullptr;
        int m_uiScalePercent = 0;
        GraphicsDevice* m_pGraphicsDevice = nullptr;
        std::shared_ptr<VulkanDevice> m_device;
        // Holds the font texture's descriptor set, the only one the renderer allocates.
        VkDescriptorPool m_descriptorPool = VK_NULL_HANDLE;
    };
}
