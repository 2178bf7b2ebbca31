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
        window->SetShaderFolder(config.shaderPath);
        services.window = window;
        auto* userInterface = new VulkanUserInterface();
        userInterface->SetUiScale(config.uiScalePercent);
        services.userInterface = userInterface;
        if (config.mute)
            services.audioEngine = new NullAudioEngine();
        else
            services.audioEngine = new PortAudioEngine();
        // Application hands it the window.
        services.graphicsDevice = new VulkanGraphicsDevice();
        return services;
    }
}
