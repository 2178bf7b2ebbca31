#pragma once

#include "ApplicationConfig.h"

namespace Zorva
{
    class Window;
    class UserInterface;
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
        UserInterface* userInterface = nullptr;
        AudioEngine* audioEngine = nullptr;
        GraphicsDevice* graphicsDevice = nullptr;
    };

    // Owns every engine service, starts them in a fixed order, runs the frame loop with the
    // raw wall-clock frame time and shuts the services down when the window closes.
    class Application
    {
    public:
        // Runs on services made elsewhere: the platform's (CreatePlatformServices) or, in tests,
        // recording doubles. Nothing is opened until Run.
        Application(const ApplicationConfig& config, const ApplicationServices& services);
        // Releases the engine services it made itself (graphics engine, physics engine, loader).
        // The platform services are left to the process exit, as the game never destroys its application.
        ~Application();

        Application(const Application&) = delete;
        Application& operator=(const Application&) = delete;

        void SetScreen(Screen* pScreen) { m_screen = pScreen; }

        // 0 after a normal shut-down, 1 when start-up fails.
        int Run();
        // One frame of dt seconds, the only place its sequence is written: the window's frame
        // and events, then the screen's update and render between the graphics engine's and the
        // user interface's frames, then present. Run calls it; tests and benchmarks call it on
        // their doubles.
        void RunFrame(float dt);

        const ApplicationConfig& GetConfig() const { return m_config; }
        Window* GetWindow() const { return m_window; }
        GraphicsEngine* GetGraphicsEngine() const { return m_graphicsEngine; }
        PhysicsEngine* GetPhysicsEngine() const { return m_physicsEngine; }
        UserInterface* GetUserInterface() const { return m_userInterface; }
        AudioEngine* GetAudioEngine() const { return m_audioEngine; }
        Loader* GetLoader() const { return m_loader; }

    private:
        void CreateEngineServices();

        ApplicationConfig m_config;
        Window* m_window = nullptr;
        GraphicsEngine* m_graphicsEngine = nullptr;
        PhysicsEngine* m_physicsEngine = nullptr;
        UserInterface* m_userInterface = nullptr;
        AudioEngine* m_audioEngine = nullptr;
        Loader* m_loader = nullptr;
        Screen* m_screen = nullptr;
    };
}
