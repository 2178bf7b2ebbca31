#pragma once

// Plays a whole match headless, as the game's screen drives the game layer: each frame updates
// the layer and renders it (with the graphics engine draining into a recording device) inside
// a headless user-interface frame. Frame() runs the game's own fixed steps from real frame
// time; Step(dt) runs exactly one step of dt per frame, for scenarios timed in frames. Towers
// are bought, upgraded and sold through player commands. Usable from tests, benchmarks and
// the MatchRun tool (no GoogleTest inside).

#include "HeadlessImGui.h"
#include "TestDoubles.h"

#include "Engine/Application.h"
#include "Engine/Graphics/GraphicsEngine.h"
#include "Engine/Physics/PhysicsEngine.h"
#include "Zorvigil/Game/GameLayer.h"
#include "Zorvigil/LayerState.h"
#include "Zorvigil/Resources.h"

#include <cstdint>
#include <functional>

namespace Zorva::Test
{
    enum class MatchOutcome
    {
        Running, // the game layer is current
        Paused,  // it asked for the pause layer
        Lost,    // it asked for the game-over layer
        Won,     // it asked for the victory layer
    };

    class MatchDriver
    {
    public:
        MatchDriver(float displayWidth = 1024.0f, float displayHeight = 768.0f);

        MatchDriver(const MatchDriver&) = delete;
        MatchDriver& operator=(const MatchDriver&) = delete;

        // Starts a match from seed as the screen does on leaving the settings layer.
        void Start(unsigned seed, int winCondition, int portalMask);

        // One frame of dt seconds that runs exactly one step of dt. Does nothing once the
        // layer has asked for another layer (the screen would no longer update it).
        void Step(float dt);
        // One frame of frameTime seconds as the game runs it: the layer's fixed steps from
        // the accumulated time. Returns the steps run.
        int Frame(float frameTime);
        // Steps until done() is true or the layer asks for another layer; false when
        // maxSeconds of match time passed first.
        bool StepUntil(const std::function<bool()>& done, float dt, float maxSeconds);
        // Steps until the match is won or lost; false when maxSeconds passed first.
        bool RunToEnd(float dt, float maxSeconds);

        MatchOutcome Outcome() const;
        // The screen switching back from the pause layer: no Enter, the match resumes.
        void Resume() { m_layerState.requested = LayerId::Game; }
        // The screen switching to the end layer: Leave hands over the results and resets.
        MatchResults Finish();

        // The player's purchases, as the buy buttons, a click on a cell and the upgrade menu
        // make them, applied at once (as at the start of the next step). False when the
        // layer refused them (coins, cell, level).
        bool BuyTower(int kind, GridCell cell);
        bool UpgradeTower(GridCell cell);
        bool SellTower(GridCell cell);
        // The tower standing on `cell`, or null.
        Tower* TowerAt(GridCell cell);

        // FNV-1a hash of the whole simulation state (counters, camera and every record in
        // slot order; entity ids excluded as they depend on what ran before in the process).
        uint64_t StateHash();
        // The same of the simulation alone: without the camera, its shake and the turn of ships
        // and guns, which follow the rendered frames.
        uint64_t SimulationHash();

        float Time() const { return m_time; }
        int Frames() const { return m_frames; }
        GameLayer& Layer() { return m_layer; }
        GameWorld& World() { return m_layer.GetWorld(); }
        Application& App() { return m_application; }
        LayerState& State() { return m_layerState; }
        Resources& Assets() { return m_resources; }
        // What the match's systems work on, for a test that runs one system by itself.
        MatchContext Context() { return MatchContext(&m_application, &World(), &m_resources); }
        RecordingAudioEngine& Audio() { return m_services.audio; }
        RecordingGraphicsDevice& Device() { return m_services.device; }
        HeadlessImGui& Ui() { return m_ui; }

    private:
        uint64_t Hash(bool withView);
        static ApplicationConfig Config();
        static Resources MakeResources();

        HeadlessImGui m_ui;
        // No call log: a long match would grow it without end.
        RecordingServices<> m_services;
        Application m_application;
        LayerState m_layerState;
        Resources m_resources;
        GameLayer m_layer;
        float m_time = 0.0f;
        int m_frames = 0;
    };
}
