/*
 * Runs a game layer through a real Application frame loop on recording services, with a headless
 * ImGui context standing in for the user interface. The constructor wires the services, the
 * application, the layer and a LayerScreen that adapts the layer to the application's screen
 * interface. Start puts the layer state on Game and starts the match, after which every Step or
 * Frame goes RunFrame → Application::RunFrame → LayerScreen::Update and Render, which add up the
 * CPU time they use. Step and Frame run only while the requested layer is Game. The purchase
 * helpers submit one command, apply it at once, and report success by comparing world state before
 * and after.
 */
#include "MatchDriver.h"

#include <ctime>

namespace Zorva::Test
{
    namespace
    {
    }

    ApplicationConfig MatchDriver::Config()
    {
        ApplicationConfig config;
        config.title = "Zorvigil";
        return config;
    }

    // Members are built in declaration order, which these initialisers follow: the application
    // needs the services' interfaces, the layer needs the application, layer state and resources,
    // and the screen needs the application and this driver. The services are made with one frame
    // until the window closes and no call log.
    MatchDriver::MatchDriver(float displayWidth, float displayHeight, float uiScale)
        : m_ui(displayWidth, displayHeight, uiScale),
          m_services(1, false),
          m_application(Config(), m_services.Services()),
          m_resources(StartupResources()),
          m_layer(&m_application, &m_layerState, &m_resources),
          m_screen(&m_application, this)
    {
        // The headless context is attached only after construction, and from then on each
        // user-interface NewFrame and Render begins and ends an ImGui frame on it.
        m_services.userInterface.pImGui = &m_ui;
        m_application.SetScreen(&m_screen);
        m_ui.IO().KeyMap[ImGuiKey_Escape] = InputKeys::Escape; // as the GLFW backend maps it
        // As the Vulkan renderer backend declares: draw lists may pass 65 536 vertices (the
        // minimap of a crowded match does).
        m_ui.IO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        m_application.GetGraphicsEngine()->Init();
    }

    void MatchDriver::Start(unsigned seed, int winCondition, int portalMask)
    {
        // Both requested and active are set to Game, so Step and Frame, which check requested, run
        // from here on.
        m_layerState.requested = LayerId::Game;
        m_layerState.active = LayerId::Game;
        m_layer.StartMatch(MatchSettings{winCondition, portalMask, seed});
        // Counters restart so Time() and Frames() measure from this match's start.
        m_time = 0.0f;
        m_frames = 0;
    }

    bool MatchDriver::RendersMatch() const
    {
        // As the screen: the pause menu asked for is drawn at once (over the frozen match); an
        // end screen only once entered, so the match's last frame is drawn.
        const int requested = m_layerState.requested;
        return requested == LayerId::Game || requested == LayerId::GameOver || requested == LayerId::Win;
    }

    namespace
    {
        double CpuMs()
        {
            // Uses thread CPU time, which excludes time spent waiting and time used by other
            // threads; for example 2 s and 500 000 ns give 2000.5 ms.
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
        }
    }

    void MatchDriver::LayerScreen::Update(float dt)
    {
        const double start = CpuMs();
        GameLayer& layer = pDriver->m_layer;
        // With oneStep the layer runs exactly one step whatever dt is; otherwise Update(dt) lets
        // the layer decide how many steps the frame time gives.
        if (oneStep)
        {
            layer.UpdateFrame(dt);
            layer.Step();
        }
        else
        {
            layer.Update(dt);
        }
        updateMs += CpuMs() - start;
    }

    void MatchDriver::LayerScreen::Render(float dt)
    {
        const double start = CpuMs();
        if (pDriver->RendersMatch())
            pDriver->m_layer.Render(dt);
        renderMs += CpuMs() - start;
    }

    void MatchDriver::RunFrame(float dt, bool oneStep)
    {
        m_screen.oneStep = oneStep;
        // The user interface passes this to the headless context at the start of the frame.
        m_services.userInterface.frameTime = dt;
        const double start = CpuMs();
        // The screen totals are snapshotted so that only what the screen added during this frame
        // is subtracted: a 5 ms frame with 3 ms of update and 1 ms of render adds 1 ms more to
        // renderMs.
        const double inScreen = m_screen.updateMs + m_screen.renderMs;
        m_application.RunFrame(dt);
        // The graphics engine's drawing counts as the frame's drawing.
        m_screen.renderMs += (CpuMs() - start) - (m_screen.updateMs + m_screen.renderMs - inScreen);
        m_time += dt;
        m_frames += 1;
    }

    void MatchDriver::Step()
    {
        if (m_layerState.requested != LayerId::Game)
            return;
        RunFrame(Dt, true);
    }

    int MatchDriver::Frame(float frameTime)
    {
        if (m_layerState.requested != LayerId::Game)
            return 0;
        // The result is the number of steps the layer ran in this frame, taken from the match's
        // step counter; a frame too short for one step returns 0.
        const int64_t before = Game().GetStepCount();
        RunFrame(frameTime, false);
        return static_cast<int>(Game().GetStepCount() - before);
    }

    bool MatchDriver::StepUntil(const std::function<bool()>& done, float maxSeconds)
    {
        // The limit is in match time, not wall time: at m_time 10 with maxSeconds 5, stepping
        // stops once m_time reaches 15.
        const float end = m_time + maxSeconds;
        // done() is checked before the stop conditions, so a condition that already holds returns
        // true without stepping.
        while (!done())
        {
            if (Outcome() != MatchOutcome::Running || m_layerState.requested != LayerId::Game || m_time >= end)
                return false;
            Step();
        }
        return true;
    }

    bool MatchDriver::RunToEnd(float maxSeconds)
    {
        StepUntil([&] { return Outcome() != MatchOutcome::Running; }, maxSeconds);
        // The outcome is read again rather than taken from StepUntil, so the answer depends only
        // on whether the match ended.
        return Outcome() != MatchOutcome::Running;
    }

    Tower* MatchDriver::TowerAt(GridCell cell)
    {
        for (Handle<Tower> tower : World().towers)
            if (tower->gridCell == cell)
                return &*tower;
        return nullptr;
    }

    MatchResults MatchDriver::Finish()
    {
        // Ending the match first and then setting active to requested mirrors the screen entering
        // the layer that was asked for.
        const MatchResults results = m_layer.EndMatch();
        m_layerState.active = m_layerState.requested;
        return results;
    }

    void MatchDriver::Command(const PlayerCommand& command)
    {
        // The command is applied straight away rather than at the next step, so callers can check
        // its effect at once.
        Game().Submit(command);
        Game().ApplyCommands();
    }

    namespace
    {
        // Returns the level of the first tower on the cell; the helpers below treat 0 as no tower.
        int LevelOn(GameWorld& world, GridCell cell)
        {
            for (Handle<Tower> tower : world.towers)
            {
                if (tower->gridCell == cell)
                    return tower->level;
            }
            return 0;
        }
    }

    bool MatchDriver::BuyTower(int kind, GridCell cell)
    {
        const int placed = World().towersPlaced;
        Command(PlayerCommand{PlayerCommand::Type::Place, kind, cell, false});
        // Success is judged only by the placed counter rising.
        return World().towersPlaced > placed;
    }

    bool MatchDriver::UpgradeTower(GridCell cell)
    {
        const int level = LevelOn(World(), cell);
        Command(PlayerCommand{PlayerCommand::Type::Upgrade, 0, cell});
        // Fails when the cell had no tower, even if the command changed something.
        return level > 0 && LevelOn(World(), cell) > level;
    }

    bool MatchDriver::SellTower(GridCell cell)
    {
        const bool there = LevelOn(World(), cell) > 0;
        Command(PlayerCommand{PlayerCommand::Type::Sell, 0, cell});
        return there && LevelOn(World(), cell) == 0;
    }

    bool MatchDriver::Select(GridCell cell)
    {
        const GridCell before = Shop().GetSelectedTowerCell();
        Command(PlayerCommand{PlayerCommand::Type::Select, 0, cell});
        // Returns false when the cell was already selected, since nothing changed.
        return before != cell && Shop().GetSelectedTowerCell() == cell;
    }

    bool MatchDriver::UpgradeSelected()
    {
        if (!Shop().HasSelection())
            return false;
        const GridCell cell = Shop().GetSelectedTowerCell();
        const int level = LevelOn(World(), cell);
        Command(PlayerCommand{PlayerCommand::Type::Upgrade, 0, cell});
        return LevelOn(World(), cell) > level;
    }

    bool MatchDriver::SellSelected()
    {
        if (!Shop().HasSelection())
            return false;
        return SellTower(Shop().GetSelectedTowerCell());
    }

    void MatchDriver::Place(int kind, GridCell cell)
    {
        // The hovered cell is set first, as a pointer over the cell would set it, and PlaceCommand
        // is called afterwards; nothing reports whether the placement succeeded.
        m_layer.SetHoveredCell(cell);
        Command(m_layer.PlaceCommand(kind));
    }
}
