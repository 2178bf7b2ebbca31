#pragma once

#include "FrameTarget.h"

#include "Engine/UserInterface.h"

#include <vulkan/vulkan.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace Zorva
{
    // Dear ImGui on the frame target's GLFW window (GLFW backend) and render pass (Vulkan
    // backend). The user interface is recorded into the frame's render pass after the scene,
    // without depth testing. Around a swap-chain re-creation it drops and rebuilds the
    // renderer's device objects and uploads the fonts again.
    class VulkanUserInterface final : public UserInterface, private SwapchainListener
    {
    public:
        // The frame target of the window that Init is given.
        explicit VulkanUserInterface(std::shared_ptr<FrameTarget> frames) : m_frames(std::move(frames)) {}

        void Init(Window* window, GraphicsDevice* device) override;
        // Releases in reverse order of Init: the window has drained the GPU by now.
        void Shutdown() override;
        void NewFrame() override;
        void Render() override;

        // User-interface scale in percent, before Init; 0 takes the monitor's content scale.
        void SetUiScale(int percent) { m_uiScalePercent = percent; }

    private:
        // Start and Back into their key slots (see UserInterface).
        void ReadGamepadExtras();
        // A key pressed and let go between two frames is held down for one frame.
        void HoldTappedKeys();
        // Builds the fonts and style for the scale the setting and the window ask for; false
        // when that is the scale already in force.
        bool ApplyUiScale();
        void UploadFonts();
        // With ZORVA_UI_LAYOUT_LOG set: the windows shown and what they show cut off (tests).
        void WriteLayoutLog();
        void BeforeSwapchainRecreate() override;
        void AfterSwapchainRecreate() override;

        std::shared_ptr<FrameTarget> m_frames;
        int m_uiScalePercent = 0;
        float m_appliedScale = 0.0f;
        std::ofstream m_layoutLog;
        std::set<std::string> m_layoutLines;
        std::set<std::string> m_lastFaults; // found in the frame before
        bool m_heldForTap[512] = {};
        // Holds the font texture's descriptor set, the only one the renderer allocates.
        VkDescriptorPool m_descriptorPool = VK_NULL_HANDLE;
    };
}
