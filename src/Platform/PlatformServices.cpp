#include "PlatformServices.h"

#include "Engine/NullAudioEngine.h"
#include "Platform/PortAudio/PortAudioEngine.h"
#include "Platform/Vulkan/VulkanGraphicsDevice.h"
#include "Platform/Vulkan/VulkanUserInterface.h"
#include "Platform/Vulkan/VulkanWindow.h"

namespace Zorva
{
    ApplicationServices CreatePlatformServices(const ApplicationConfig& config)
    {
        ApplicationServices services;
        auto* window = new VulkanWindow();
        services.window = window;
        // Application hands it the window.
        auto* graphicsDevice = new VulkanGraphicsDevice();
        graphicsDevice->SetShaderFolder(config.shaderPath);
        // Checked before anything opens, so a broken install fails without a window flashing up.
        window->SetStartupCheck([graphicsDevice] { return graphicsDevice->LoadShaders(); });
        services.graphicsDevice = graphicsDevice;
        // It draws into the window's frames and follows its swap chain through the frame target.
        auto* userInterface = new VulkanUserInterface(window->GetFrameTarget());
        userInterface->SetUiScale(config.uiScalePercent);
        services.userInterface = userInterface;
        if (config.mute)
            services.audioEngine = new NullAudioEngine();
        else
            services.audioEngine = new PortAudioEngine();
        return services;
    }
}
