// The platform half of the application: the services it creates on Linux.
#include "Engine/Application.h"
#include "Platform/PortAudio/PortAudioEngine.h"
#include "Engine/Graphics/GraphicsEngine.h"
#include "Engine/NullAudioEngine.h"
#include "VulkanUserInterface.h"
#include "VulkanGraphicsDevice.h"
#include "VulkanWindow.h"

namespace Zorva
{
    void GraphicsEngine::CreateDevice(Window* window)
    {
        // Called from Application's constructor once m_window is set, so the device receives a
        // window that already exists.
        m_pDevice = new VulkanGraphicsDevice();
        m_pDevice->SetWindow(window);
    }

    Application::Application(const ApplicationConfig& config) : m_config(config)
    {
        auto* window = new VulkanWindow();
        window->SetShaderFolder(config.shaderPath);
        m_window = window;
        auto* debugDrawer = new VulkanDebugDrawer();
        debugDrawer->SetUiScale(config.uiScalePercent);
        m_debugDrawer = debugDrawer;
        // When muted, no PortAudioEngine is made, so its ALSA and PortAudio set-up never runs.
        if (config.mute)
            m_audioEngine = new NullAudioEngine();
        else
            m_audioEngine = new PortAudioEngine();
        m_graphicsEngine = new GraphicsEngine();
        m_graphicsEngine->CreateDevice(m_window);
        // Runs last, once the window, debug drawer, audio engine and graphics engine all exist.
        CreateEngineServices();
    }
}
