/*
 * Builds an application around platform services made elsewhere, creating its own graphics engine,
 * physics engine and loader. Run needs a screen set by SetScreen beforehand. It starts the window,
 * graphics engine, user interface, audio engine and screen in that order, calls RunFrame until the
 * window closes, then shuts them down.
 */
#include "Application.h"

#include "AudioEngine.h"
#include "Clock.h"
#include "UserInterface.h"
#include "Engine/Graphics/GraphicsEngine.h"
#include "Loader.h"
#include "Engine/Physics/PhysicsEngine.h"
#include "Screen.h"
#include "Window.h"

namespace Zorva
{
    Application::Application(const ApplicationConfig& config, const ApplicationServices& services)
        : m_config(config)
    {
        m_window = services.window;
        m_userInterface = services.userInterface;
        m_audioEngine = services.audioEngine;
        m_graphicsEngine = new GraphicsEngine();
        m_graphicsEngine->SetDevice(services.graphicsDevice);
        // The graphics engine is given the device even when it is null; only a real device is tied
        // to the window.
        if (services.graphicsDevice)
            services.graphicsDevice->SetWindow(m_window);
        CreateEngineServices();
    }

    Application::~Application()
    {
        delete m_loader;
        delete m_physicsEngine;
        delete m_graphicsEngine;
    }

    void Application::CreateEngineServices()
    {
        m_physicsEngine = new PhysicsEngine();
        m_loader = new Loader(m_config.dataPath);
    }

    int Application::Run()
    {
        // Without a screen, Run fails before opening anything.
        if (m_screen == nullptr)
            return 1;
        if (!m_window->Init(m_config.title, m_config.width, m_config.height, m_config.fullscreen, m_config.vsync))
            return 1;
        if (!m_graphicsEngine->Init())
            return 1;
        // The user interface starts after the graphics engine because it is handed that engine's
        // device.
        m_userInterface->Init(m_window, m_graphicsEngine->GetDevice());
        if (!m_audioEngine->Init())
            return 1;
        if (!m_screen->Init())
            return 1;

        // Started after loading, so the first frame's dt is not the loading time.
        Clock clock;
        clock.Restart();
        while (m_window->IsOpen())
        {
            // dt is the time since the last Restart; for example, 16,666,667 ns gives about 0.0167
            // s.
            float dt = Clock::ToSeconds(clock.Elapsed());
            clock.Restart();

            RunFrame(dt);
        }

        m_screen->Shutdown();
        m_window->Shutdown();
        m_userInterface->Shutdown();
        m_graphicsEngine->Shutdown();
        m_audioEngine->Shutdown();
        return 0;
    }

    void Application::RunFrame(float dt)
    {
        m_window->BeginFrame();
        m_window->PollEvents();
        m_graphicsEngine->BeginFrame();
        m_userInterface->NewFrame();
        m_screen->Update(dt);
        m_screen->Render(dt);
        m_graphicsEngine->Render();
        m_userInterface->Render();
        m_window->Present();
    }
}
