#include "GameLayer.h"

#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/User/ReplayStore.h"
#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/User/UserProfile.h"

#include "Engine/Application.h"
#include "Engine/Core/FileWrite.h"
#include "Engine/Core/Log.h"
#include "Engine/Graphics/GraphicsEngine.h"

#include <imgui.h>

#include <ctime>

namespace Zorva
{
    namespace
    {
        // A watched replay takes no commands.
        struct RefusingSink final : CommandSink
        {
            void Submit(const PlayerCommand&) override {}
        };
        RefusingSink s_refusingSink;
    }

    GameLayer::GameLayer(Application* pApplication, LayerState* pLayerState, Resources* pResources)
        : Layer(pLayerState),
          m_pResources(pResources),
          m_pApplication(pApplication),
          m_match(pApplication->GetPhysicsEngine(), pApplication->GetAudioEngine(), pResources),
          m_world(m_match.GetWorld()),
          m_shop(m_match.GetShop()),
          m_cameraController(&m_camera),
          m_drawer(pApplication->GetGraphicsEngine(), pResources)
    {
        static const Controls s_defaults;
        m_pControls = &s_defaults;
    }

    void GameLayer::Enter(const LayerSwitch& change)
    {
        // The keyboard plays the match through its hotkeys: arrows slide the camera and
        // Escape pauses instead of moving the menus' focus.
        if (ImGui::GetCurrentContext() != nullptr)
        {
            m_keyboardNavFrame = (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0;
            ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
        }
        if (change.from != Pause)
            StartMatch(change.settings);
    }

    void GameLayer::Leave(LayerSwitch& change)
    {
        if (change.to != Pause)
        {
            // Taken before EndMatch resets the match.
            change.statistics = m_match.GetStatistics();
            change.settings = m_match.GetSettings();
            change.results = EndMatch();
        }
        else
            m_keeper.Save(m_match, false);
    }

    void GameLayer::Close()
    {
        LeaveToMenu();
        // The game is ending: its last save must reach the disk before the process does.
        m_keeper.Flush();
    }

    void GameLayer::StartMatch(const MatchSettings& settings)
    {
        Log(nullptr, "Switched to GameLayer, with a win condition of %i waves", settings.winCondition);
        m_lastReplay.clear();
        m_match.Start(settings);
        m_keeper.Begin(m_match);
    }

    MatchResults GameLayer::EndMatch()
    {
        const MatchResults results = m_match.GetResults();
        // A finished match has nothing to continue; one left running stays kept.
        if (m_match.GetOutcome() == MatchOutcome::Running)
            m_keeper.Save(m_match, true);
        else
            m_keeper.Clear();
        std::string why;
        if (!m_journalPath.empty() &&
            WriteFileAtomically(m_journalPath, WriteJournal(m_match.FinishJournal()), &why) != FileWrite::Written)
            LogError(nullptr, "Journal: cannot write %s: %s", m_journalPath.c_str(), why.c_str());
        KeepReplay();
        Reset();
        return results;
    }

    void GameLayer::LeaveToMenu()
    {
        // A watched replay is nobody's match to keep.
        if (!m_viewing)
        {
            if (m_match.GetOutcome() == MatchOutcome::Running)
                m_keeper.Save(m_match, true);
            else
                m_keeper.Clear();
            // An endless match has no other end to be kept as a replay at.
            if (m_match.GetFlow().GetWinCondition() == MatchLength::Endless && m_match.GetStepCount() > 0)
                KeepReplay();
        }
        Reset();
    }

    void GameLayer::KeepReplay()
    {
        if (m_pReplays == nullptr || m_viewing)
            return;
        m_lastReplay.clear();
        std::string fileName;
        std::string why;
        if (m_pReplays->Save(m_match.FinishJournal(), std::time(nullptr), fileName, why))
        {
            Log(nullptr, "Replay: kept as %s/%s", m_pReplays->GetFolder().c_str(), fileName.c_str());
            m_lastReplay = fileName;
        }
        else
            LogError(nullptr, "Replay: cannot keep the match: %s", why.c_str());
    }

    void GameLayer::SetViewing(bool viewing)
    {
        m_viewing = viewing;
        m_inGameMenu.SetReadOnly(viewing);
    }

    CommandSink& GameLayer::Sink()
    {
        if (m_viewing)
            return s_refusingSink;
        return m_match;
    }

    void GameLayer::Reset()
    {
        m_match.Reset();
        m_pacer.Reset();
        m_camera = Camera();
        m_drawer.Reset();
        m_stepFraction = 1.0f;
        m_gamepadMode = false;
        m_showDebugInfo = false;
        m_placementBlocked = false;
        m_keyCursor = false;
        m_wasPlacing = false;
        m_showHelp = false;
        m_upgradeMenu.Reset();
        m_hints.Reset();
        // Gamepad mode is over, so the mouse must work again in the next match.
        if (ImGui::GetCurrentContext() != nullptr)
            ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
    }

    void GameLayer::UpdateFrame(float frameTime)
    {
        if (!m_gamepadMode)
            UpdatePicking();

        UpdateInputMode();
        UpdateInputHabit();
        UpdateHotkeys();
        m_cameraController.UpdateCamera(frameTime, *m_pControls, !m_shop.IsPlacing());
    }

    void GameLayer::Update(float frameTime)
    {
        UpdateFrame(frameTime);

        m_pacer.BeginFrame(frameTime);
        int steps = 0;
        while (m_pacer.TakeStep(steps, m_match.GetStepCount()))
        {
            if (!Step())
                break;
            ++steps;
        }
        m_pacer.EndFrame(frameTime, steps);
        // An ended match no longer steps: its last step is drawn as it stands.
        m_stepFraction = m_match.GetOutcome() == MatchOutcome::Running ? m_pacer.GetStepFraction() : 1.0f;
    }

    bool GameLayer::Step()
    {
        if (m_match.GetOutcome() != MatchOutcome::Running)
            return false;
        if (m_match.Step())
        {
            // At the very step a save falls due, however many steps the frame holds.
            m_keeper.AfterSteps(m_match);
            m_drawer.AfterStep(m_world.events);
            return true;
        }
        FollowOutcome();
        return false;
    }

    void GameLayer::FollowOutcome()
    {
        switch (m_match.GetOutcome())
        {
        case MatchOutcome::Lost:
            m_pLayerState->SetState(LayerId::GameOver);
            break;
        case MatchOutcome::Won:
            m_pLayerState->SetState(LayerId::Win);
            break;
        case MatchOutcome::Running:
            break;
        }
    }

    void GameLayer::Render(float dt)
    {
        StartPlacingCursor();
        // A watched replay's placement would follow the viewer's mouse, not the player's.
        const bool placing = m_shop.IsPlacing() && !m_viewing;
        if (placing)
            CheckPlacement();
        m_drawer.SetCoreHitColour(GetPalette().coreHit);
        const SceneFrame frame = Frame(dt);
        m_drawer.DrawWorld(frame);
        if (placing)
            DrawPlacementPreview();
        m_drawer.DrawAround(frame);
        DrawSceneMarks();

        m_bossBar.Draw(m_match, GetPalette(), m_hudLeft);

        // The heads-up windows, in the order they take the mouse.
        if (!m_viewing)
        {
            if (UpdateSelection())
                m_upgradeMenu.Draw(View(), m_match, *m_pControls);
            UpdateHudInput();
        }
        m_inGameMenu.Draw(View(), Sink(), dt, *m_pControls);
        m_speedControl.Draw(m_pacer, *m_pControls, m_gamepadMode);
        m_keyboardNavFrame = false;
        // The line at the top keeps clear of the windows drawn so far, the hint of those and the line.
        const HudBox top[] = {m_inGameMenu.GetBox(), m_speedControl.GetBox(), m_bossBar.GetBox()};
        m_waveLine.Draw(m_match, top, 3, m_hudLeft);
        UpdateHints(dt);
        m_minimap.Draw(m_world, m_drawer.GetCamera(),
                       m_pProfile ? m_pProfile->GetSettings().colourVision : ColourVision::Default);
        if (m_showHelp)
            DrawHelp();
    }

    void GameLayer::UpdateHints(float dt)
    {
        // A watched replay is not the viewer's first match: nothing to buy, nothing to mark seen.
        if (m_pProfile == nullptr || m_viewing)
            return;
        HintSituation situation;
        situation.placing = m_shop.IsPlacing();
        situation.towers = m_world.towers.Count();
        situation.hasSelection = m_shop.HasSelection();
        situation.wave = m_world.wave;
        situation.speed = m_pacer.GetSpeed();
        situation.input = m_gamepadMode ? HintInput::Pad : m_keysPlayer ? HintInput::Keys : HintInput::Mouse;
        UserSettings& settings = m_pProfile->GetSettings();
        bool changed = m_hints.Update(situation, settings, dt);
        const HudBox taken[] = {m_inGameMenu.GetBox(), m_speedControl.GetBox(), m_bossBar.GetBox(),
                                m_waveLine.GetBox()};
        if (m_hints.Draw(situation, *m_pControls, taken, 4))
            changed = m_hints.Dismiss(settings) || changed;
        if (changed)
            m_pProfile->SaveSettings();
    }

    void GameLayer::SetHudLeft(float left)
    {
        m_hudLeft = left;
        m_inGameMenu.SetLeft(left);
    }
}
