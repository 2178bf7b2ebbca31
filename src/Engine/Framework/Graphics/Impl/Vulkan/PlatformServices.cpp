// The platform half of the application: the services it creates on Linux.
#include "Engine/Framework/Application.h"
#include "Engine/Framework/Audio/PortAudioEngine.h"
#include "Engine/Framework/Graphics/GraphicsEngine.h"
#include "VulkanDebugDrawer.h"
#include "VulkanGraphicsDevice.h"
#include "VulkanWindow.h"

namespace Zorva
{
    // The device only learns its window here; Init on it comes later, through
    // GraphicsEngine::Init.
    void GraphicsEngine::CreateDevice(Window* window)
    {
        m_pDevice = new VulkanGraphicsDevice();
        m_pDevice->SetWindow(window);
    }

    Application::Application(const ApplicationConfig& config) : m_config(config)
    {
        m_window = new VulkanWindow();
        m_debugDrawer = new VulkanDebugDrawer();
        m_audioEngine = new PortAudioEngine();
        m_graphicsEngine = new GraphicsEngine();
        // The window must exist before CreateDevice, which hands it to the device. The services
        // are created last, once every member is set.
        m_graphicsEngine->CreateDevice(m_window);
        CreateEngineServices();
    }
}
