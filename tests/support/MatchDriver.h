#pragma once

// Plays a whole match headless, as the game's screen drives the game layer: each frame updates
// the layer and renders it (with the graphics engine draining into a recording device) inside
// a headless user-interface frame. Frame() runs the game's own fixed steps from real frame
// time; Step() runs one frame of one step. Towers are bought, upgraded and sold through
// player commands. Usable from tests and benchmarks (no GoogleTest inside).

#include "HeadlessImGui.h"
#include "TestDoubles.h"

#include "Engine/Application.h"
#include "Engine/Graphics/GraphicsEngine.h"
#include "Engine/Physics/PhysicsEngine.h"
#include "Zorvigil/Game/GameLayer.h"
#include "Zorvigil/Controls/InputKeys.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/Match/Match.h"
#include "Zorvigil/Entities/Resources.h"

#include "Engine/Screen.h"

#include <cstdint>
#include <functional>

namespace Zorva::Test
{
    class MatchDriver
    {
    public:
        static constexpr float Dt = Match::StepSeconds;

        // `uiScale`: the interface scale (see HeadlessImGui).
        MatchDriver(float displayWidth = 1024.0f, float displayHeight = 768.0f, float uiScale = 1.0f);

        MatchDriver(const MatchDriver&) = delete;
        MatchDriver& operator=(const MatchDriver&) = delete;

        // Starts a match from seed as the screen does on leaving the settings layer.
        void Start(unsigned seed, int winCondition, int portalMask);

        // One frame of one step. Does nothing once the layer has asked for another layer (the
        // screen would no longer update it).
        void Step();
        // One frame of frameTime seconds as the game runs it: the layer's fixed steps from
        // the accumulated time. Returns the steps run.
        int Frame(float frameTime);
        // Steps until done() is true, the match ends or the layer asks for another layer;
        // false when maxSeconds of match time passed first.
        bool StepUntil(const std::function<bool()>& done, float maxSeconds);
        // Steps until the match is won or lost; false when maxSeconds passed first.
        bool RunToEnd(float maxSeconds);

        MatchOutcome Outcome() const { return Game().GetOutcome(); }
        // The layer asked for the pause menu: the screen no longer updates it.
        bool IsPaused() const { return m_layerState.requested == LayerId::Pause; }
        // The screen switching back from the pause layer: no Enter, the match resumes.
        void Resume() { m_layerState.requested = LayerId::Game; }
        // The screen switching to the end layer: Leave hands over the results and resets.
        MatchResults Finish();

        // A player command applied at once (as at the start of the next step).
        void Command(const PlayerCommand& command);
        // The player's purchases, as the buy buttons, a click on a cell and the upgrade menu
        // make them, applied at once. False when the match refused them (coins, cell, level).
        bool BuyTower(int kind, GridCell cell);
        bool UpgradeTower(GridCell cell);
        bool SellTower(GridCell cell);
        // The upgrade menu's choices: select a tower (false when there is none on the cell or it
        // is selected already), upgrade or sell the selected one (false when refused).
        bool Select(GridCell cell);
        bool UpgradeSelected();
        bool SellSelected();
        // The buy button and a click on cell, with Shift or the right shoulder as the input holds them.
        void Place(int kind, GridCell cell);
        // The tower standing on `cell`, or null.
        Tower* TowerAt(GridCell cell);

        // The simulation's state hash, as MatchRun prints and journals record it.
        uint64_t StateHash() const { return Game().StateHash(); }
        uint64_t SimulationHash() const { return Game().StateHash(); }

        float Time() const { return m_time; }
        int Frames() const { return m_frames; }
        GameLayer& Layer() { return m_layer; }
        Match& Game() { return m_layer.GetMatch(); }
        const Match& Game() const { return m_layer.GetMatch(); }
        const TowerShop& Shop() const { return Game().GetShop(); }
        GameWorld& World() { return Game().GetWorld(); }
        // The player's camera, as the layer moves it.
        Camera& Cam() { return m_layer.GetCamera(); }
        Application& App() { return m_application; }
        LayerState& State() { return m_layerState; }
        Resources& Assets() { return m_resources; }
        // What the match's systems work on, for a test that runs one system by itself.
        MatchContext Context() { return MatchContext(&m_application, &World(), &m_resources); }
        RecordingAudioEngine& Audio() { return m_services.audio; }
        RecordingGraphicsDevice& Device() { return m_services.device; }
        HeadlessImGui& Ui() { return m_ui; }

        // CPU milliseconds spent in the layer's update (input, camera, steps) and in drawing
        // (the layer's render and the graphics engine's), summed over the frames run.
        double UpdateMs() const { return m_screen.updateMs; }
        double RenderMs() const { return m_screen.renderMs; }

    private:
        // The game layer as the application's screen: the frames run through the application's
        // one frame sequence.
        struct LayerScreen : Screen
        {
            LayerScreen(Application* pApplication, MatchDriver* pDriver) : Screen(pApplication), pDriver(pDriver) {}
            bool Init() override { return true; }
            void Shutdown() override {}
            void Update(float dt) override;
            void Render(float dt) override;
            MatchDriver* pDriver;
            bool oneStep = false; // Step(): one step whatever the frame time
            double updateMs = 0.0;
            double renderMs = 0.0;
        };

        static ApplicationConfig Config();
        bool RendersMatch() const;
        void RunFrame(float dt, bool oneStep);

        HeadlessImGui m_ui;
        // No call log: a long match would grow it without end.
        RecordingServices<> m_services;
        Application m_application;
        LayerState m_layerState;
        Resources m_resources;
        GameLayer m_layer;
        LayerScreen m_screen;
        float m_time = 0.0f;
        int m_frames = 0;
    };
}
