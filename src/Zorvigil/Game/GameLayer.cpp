#include "GameLayer.h"

#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/Entities/Resources.h"

#include "Engine/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Graphics/GraphicsEngine.h"

#include <imgui.h>

namespace Zorva
{
    GameLayer::GameLayer(Application* pApplication, LayerState* pLayerState, Resources* pResources)
        : m_pLayerState(pLayerState),
          m_pResources(pResources),
          m_pApplication(pApplication),
          m_match(pApplication->GetPhysicsEngine(), pApplication->GetAudioEngine(), pApplication->GetGraphicsEngine(),
                  pResources),
          m_world(m_match.GetWorld()),
          m_shop(m_match.GetShop()),
          m_cameraController(&m_match.GetWorld())
    {
    }

    void GameLayer::Enter(const LayerSwitch& change)
    {
        if (change.from != Pause)
            StartMatch(change.settings);
    }

    void GameLayer::Leave(LayerSwitch& change)
    {
        if (change.to != Pause)
            change.results = EndMatch();
        else
            m_keeper.Save(m_match, false);
    }

    void GameLayer::Close()
    {
        LeaveToMenu();
    }

    void GameLayer::LeaveToMenu()
    {
        if (m_match.GetOutcome() == MatchOutcome::Running)
            m_keeper.Save(m_match, true);
        else
            m_keeper.Clear();
        Reset();
    }

    void GameLayer::StartMatch(const MatchSettings& settings)
    {
        Log(nullptr, "Switched to GameLayer, with a win condition of %i waves", settings.winCondition);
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
        if (!m_journalPath.empty() && !WriteTextFile(m_journalPath.c_str(), WriteJournal(m_match.FinishJournal()), why))
            LogError(nullptr, "Journal: cannot write %s: %s", m_journalPath.c_str(), why.c_str());
        Reset();
        return results;
    }

    void GameLayer::Reset()
    {
        m_match.Reset();
        m_pacer.Reset();
        m_placementBlocked = false;
        m_upgradeMenu.Reset();
        // Gamepad mode is over, so the mouse must work again in the next match.
        if (ImGui::GetCurrentContext() != nullptr)
            ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
        m_visuals.effects.Clear();
    }

    void GameLayer::UpdateFrame(float frameTime)
    {
        if (!m_world.gamepadMode)
            UpdatePicking();

        // The press only, never the key's repeat: a held Escape would flip between pause and play.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
            m_pLayerState->SetState(LayerId::Pause);
        m_speedControl.UpdateKey(m_pacer);

        UpdateInputMode();
        m_cameraController.UpdateCamera(frameTime);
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
        m_keeper.AfterSteps(m_match);
    }

    bool GameLayer::Step()
    {
        if (m_match.GetOutcome() != MatchOutcome::Running)
            return false;
        if (m_match.Step())
            return true;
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
        // The systems' render passes, in the order their updates run.
        for (ISystem* pSystem : m_match.GetSystems())
            pSystem->Run(dt, 1);

        DrawCore();
        if (m_shop.IsPlacing())
            DrawPlacementPreview();
        DrawSceneMarks(dt);

        m_bossBar.Draw(m_match);

        // The heads-up windows, in the order they take the mouse.
        if (UpdateSelection())
            m_upgradeMenu.Draw(View(), m_match);
        UpdateHudInput();
        m_inGameMenu.Draw(View(), m_match, dt);
        m_speedControl.Draw(m_pacer);
        m_minimap.Draw(m_world);
    }

    void GameLayer::DrawCore()
    {
        RenderCommand command;
        command.meshId = m_pResources->hangarModel;
        command.view = m_world.camera.view;
        command.projection = m_world.camera.projection;
        command.model = glm::scale(glm::translate(glm::mat4(1.0f), m_world.core.transform.position),
                                   m_world.core.transform.scale);
        m_pApplication->GetGraphicsEngine()->Submit(command);
    }
}
