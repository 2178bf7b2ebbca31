#pragma once

#include "HeadlessImGui.h"

// Recording doubles of every engine service, so the application, the screen, the game
// layer and its systems run headless and tests can assert what was called, drawn and played.

#include "Engine/Application.h"
#include "Engine/AudioEngine.h"
#include "Engine/UserInterface.h"
#include "Engine/Graphics/GraphicsDevice.h"
#include "Engine/Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zorva::Test
{
    // Every service appends "<Service>.<Operation>" to one shared call log.
    using CallLog = std::vector<std::string>;

    class RecordingWindow : public Window
    {
    public:
        explicit RecordingWindow(CallLog* pLog, int framesUntilClose = 1) : m_pLog(pLog), m_framesLeft(framesUntilClose) {}

        bool Init(const char*, int width, int height, bool, bool vsync) override
        {
            Log("Window.Init");
            m_width = width;
            m_height = height;
            m_vsync = vsync;
            return initResult;
        }
        void BeginFrame() override { Log("Window.BeginFrame"); }
        void PollEvents() override { Log("Window.PollEvents"); }
        void Present() override
        {
            Log("Window.Present");
            --m_framesLeft;
        }
        void Shutdown() override { Log("Window.Shutdown"); }
        bool IsOpen() override { return m_framesLeft > 0; }

        bool initResult = true;

    private:
        void Log(const char* call) { if (m_pLog) m_pLog->push_back(call); }

        CallLog* m_pLog;
        int m_framesLeft;
    };

    class RecordingUserInterface : public UserInterface
    {
    public:
        explicit RecordingUserInterface(CallLog* pLog) : m_pLog(pLog) {}

        void Init(Window*, GraphicsDevice*) override { Log("UserInterface.Init"); }
        void Shutdown() override { Log("UserInterface.Shutdown"); }
        void NewFrame() override
        {
            Log("UserInterface.NewFrame");
            if (pImGui)
                pImGui->BeginFrame(frameTime);
        }
        void Render() override
        {
            Log("UserInterface.Render");
            if (pImGui)
                pImGui->EndFrame();
        }

        // A headless user-interface context to run the frames on, and the frame time it is given.
        HeadlessImGui* pImGui = nullptr;
        float frameTime = 1.0f / 60.0f;

    private:
        void Log(const char* call) { if (m_pLog) m_pLog->push_back(call); }

        CallLog* m_pLog;
    };

    struct PlayedSound
    {
        uint32_t clipId;
        float volume;
        bool loop;
    };

    class RecordingAudioEngine : public AudioEngine
    {
    public:
        explicit RecordingAudioEngine(CallLog* pLog = nullptr) : m_pLog(pLog) {}

        bool Init() override
        {
            Log("AudioEngine.Init");
            return initResult;
        }
        void Shutdown() override { Log("AudioEngine.Shutdown"); }
        void Play(uint32_t clipId, float volume, bool loop) override { played.push_back({clipId, volume, loop}); }
        void Stop(uint32_t clipId) override { stopped.push_back(clipId); }
        uint32_t AddClip(const AudioClip& clip) override
        {
            clips.push_back(clip);
            return static_cast<uint32_t>(clips.size());
        }

        // Plays of one clip, in order.
        int CountPlays(uint32_t clipId) const
        {
            int n = 0;
            for (const PlayedSound& sound : played)
                n += sound.clipId == clipId ? 1 : 0;
            return n;
        }

        bool initResult = true;
        std::vector<PlayedSound> played;
        std::vector<uint32_t> stopped;
        std::vector<AudioClip> clips; // samples are not freed: the engine would own them for the run

    private:
        void Log(const char* call) { if (m_pLog) m_pLog->push_back(call); }

        CallLog* m_pLog;
    };

    struct RecordedMesh
    {
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
    };

    class RecordingGraphicsDevice : public GraphicsDevice
    {
    public:
        explicit RecordingGraphicsDevice(CallLog* pLog = nullptr) : m_pLog(pLog) {}

        void SetWindow(Window* window) override { m_pWindow = window; }
        bool Init() override
        {
            Log("GraphicsDevice.Init");
            return initResult;
        }
        void Shutdown() override { Log("GraphicsDevice.Shutdown"); }
        uint32_t CreateMesh(const Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount) override
        {
            meshes.push_back({std::vector<Vertex>(vertices, vertices + vertexCount),
                              std::vector<uint16_t>(indices, indices + indexCount)});
            return static_cast<uint32_t>(meshes.size() - 1);
        }
        void BeginRender() override
        {
            Log("GraphicsDevice.BeginRender");
            draws.clear();
        }
        void Draw(const RenderCommand& command) override { draws.push_back(command); }

        bool initResult = true;

        // Draws of the last frame (cleared by BeginRender).
        int CountDraws(uint32_t meshId) const
        {
            int n = 0;
            for (const RenderCommand& command : draws)
                n += command.meshId == meshId ? 1 : 0;
            return n;
        }

        Window* GetWindow() const { return m_pWindow; }

        std::vector<RecordedMesh> meshes;
        std::vector<RenderCommand> draws;

    private:
        void Log(const char* call) { if (m_pLog) m_pLog->push_back(call); }

        CallLog* m_pLog;
        Window* m_pWindow = nullptr;
    };

    // The four recording services an application is built from, on one shared call log (or on
    // none, for runs too long to keep one). TWindow is a RecordingWindow that may add what a
    // test needs, built from the log and the frames until it closes.
    template <typename TWindow = RecordingWindow>
    struct RecordingServices
    {
        explicit RecordingServices(int framesUntilClose = 1, bool logCalls = true)
            : window(logCalls ? &log : nullptr, framesUntilClose), userInterface(logCalls ? &log : nullptr),
              audio(logCalls ? &log : nullptr), device(logCalls ? &log : nullptr)
        {
        }

        RecordingServices(const RecordingServices&) = delete;
        RecordingServices& operator=(const RecordingServices&) = delete;

        ApplicationServices Services() { return ApplicationServices{&window, &userInterface, &audio, &device}; }

        CallLog log;
        TWindow window;
        RecordingUserInterface userInterface;
        RecordingAudioEngine audio;
        RecordingGraphicsDevice device;
    };
}
