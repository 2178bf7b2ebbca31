#pragma once

#include "ApplicationConfig.h"

namespace Zorva
{
    class Window;
    class DebugDrawer;
    class AudioEngine;
    class GraphicsDevice;
    class GraphicsEngine;
    class PhysicsEngine;
    class Loader;
    class Screen;

    // The platform services an application runs on. Not owned by Application; they live
    // until the process ends.
    struct ApplicationServices
    {
        Window* window = nullptr;
        DebugDrawer* debugDrawer = nullptr;
        AudioEngine* audioEngine = nullptr;
        GraphicsDevice* graphicsDevice = nullptr;
    };

    // Owns every engine service, starts them in a fixed order, runs the frame loop with the
    // raw wall-clock frame time and shuts the services down when the window closes.
    class Application
    {
    public:
        // Creates the platform services (window, debug drawer, audio, graphics device).
        // Nothing is opened until Run.
        explicit Application(const ApplicationConfig& config);
        // Runs on services made elsewhere (tests give recording doubles).
        Application(const ApplicationConfig& config, const ApplicationServices& services);
        // Releases the engine services it made itself (graphics engine, physics engine, loader).
        // The platform services are left to the process exit, as the game never destroys its application.
        ~Application();

        Application(const Application&) = delete;
        Application& operator=(const Application&) = delete;

        void SetScreen(Screen* pScreen) { m_screen = pScreen; }

        // 0 after a normal shut-down, 1 when start-up fails.
        int Run();

        const ApplicationConfig& GetConfig() const { return m_config; }
        Window* GetWindow() const { return m_window; }
        GraphicsEngine* GetGraphicsEngine() const { return m_graphicsEngine; }
        PhysicsEngine* GetPhysicsEngine() const { return m_physicsEngine; }
        DebugDrawer* GetDebugDrawer() const { return m_debugDrawer; }
        AudioEngine* GetAudioEngine() const { return m_audioEngine; }
        Loader* GetLoader() const { return m_loader; }

    private:
        void CreateEngineServices();

        ApplicationConfig m_config;
        Window* m_window = nullptr;
        GraphicsEngine* m_graphicsEngine = nullptr;
        PhysicsEngine* m_physicsEngine = nullptr;
        DebugDrawer* m_debugDrawer = nullptr;
        AudioEngine* m_audioEngine = nullptr;
        Loader* m_loader = nullptr;
        Screen* m_screen = nullptr;
    };
}
