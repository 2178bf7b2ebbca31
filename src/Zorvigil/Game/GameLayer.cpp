#include "GameLayer.h"

#include "MapGrid.h"

#include "Zorvigil/LayerState.h"
#include "Zorvigil/Resources.h"

#include "Engine/Application.h"
#include "Engine/AudioEngine.h"
#include "Engine/Core/Log.h"
#include "Engine/Graphics/GraphicsEngine.h"

#include <imgui.h>

namespace Zorva
{
    namespace
    {
        constexpr float MusicVolume = 0.5f;
    }

    GameLayer::GameLayer(Application* pApplication, LayerState* pLayerState, Resources* pResources)
        : m_pLayerState(pLayerState),
          m_pResources(pResources),
          m_pApplication(pApplication),
          m_world(pApplication->GetPhysicsEngine()),
          m_context(pApplication, &m_world, pResources),
          m_cameraController(&m_world),
          m_portalController(m_context),
          m_shipSystem(m_context),
          m_towerSystem(m_context),
          m_bulletSystem(m_context),
          m_asteroidSystem(m_context),
          m_flow(m_context, pLayerState),
          m_shop(m_context)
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
    }

    void GameLayer::StartMatch(const MatchSettings& settings)
    {
        Log(nullptr, "Switched to GameLayer, with a win condition of %i waves", settings.winCondition);
        m_world.FlushRemoved();
        m_world.random.Seed(settings.seed);
        m_flow.Start(settings);
        m_world.core.Init(glm::vec3(0.0f));
        m_asteroidSystem.SpawnAsteroids(settings.winCondition);
        CreatePortals(settings.portalLocations);
        m_pApplication->GetAudioEngine()->Play(m_pResources->musicSound, MusicVolume, true);
    }

    void GameLayer::CreatePortals(int portalLocations)
    {
        for (int bit = 0; bit < PortalPlaceCount; ++bit)
        {
            if ((portalLocations & (1 << bit)) == 0)
                continue;
            Handle<Portal> newPortal = m_world.portals.Add(m_pApplication->GetPhysicsEngine());
            if (!newPortal.IsValid())
                return;
            // The first portal created gets ordinal 1 and with it the wave timing.
            newPortal->Init(PortalPlace(bit), m_world.portals.Count());
        }
    }

    MatchResults GameLayer::EndMatch()
    {
        const MatchResults results{m_world.wave, m_world.coins, m_world.totalCoins, m_world.towersPlaced};
        Reset();
        return results;
    }

    void GameLayer::StopSounds()
    {
        AudioEngine* pAudio = m_pApplication->GetAudioEngine();
        pAudio->Stop(m_pResources->musicSound);
        pAudio->Stop(m_pResources->nextWaveSound);
        pAudio->Stop(m_pResources->explosionSound);
        pAudio->Stop(m_pResources->towerBuildSound);
    }

    void GameLayer::Reset()
    {
        StopSounds();

        m_shop.Reset();
        m_commands.clear();
        m_flow.Reset();

        m_world.Reset();
        // Gamepad mode is over, so the mouse must work again in the next match.
        if (ImGui::GetCurrentContext() != nullptr)
            ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
        m_visuals.effects.Clear();
    }

    void GameLayer::FlushRemoved() { m_world.FlushRemoved(); }

    void GameLayer::UpdateFrame(float frameTime)
    {
        if (!m_world.gamepadMode)
            UpdatePicking();

        // The press only, never the key's repeat: a held Escape would flip between pause and play.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
            m_pLayerState->SetState(LayerId::Pause);
        UpdateSpeedKey();

        UpdateInputMode();
        m_cameraController.UpdateCamera(frameTime);
    }

    void GameLayer::Update(float frameTime)
    {
        UpdateFrame(frameTime);

        m_flow.BeginFrame(frameTime);
        int steps = 0;
        while (m_flow.TakeStep(steps))
        {
            if (!Step(FixedStep))
                break;
            ++steps;
        }
        m_flow.EndFrame(frameTime, steps);
    }

    bool GameLayer::Step(float dt)
    {
        if (m_flow.HasEnded())
            return false;
        ApplyCommands();
        m_world.FlushRemoved();
        m_pApplication->GetPhysicsEngine()->Update(dt, 0);
        if (!m_flow.Update())
            return false;

        m_portalController.Run(dt, 0);
        m_bulletSystem.Run(dt, 0);
        m_towerSystem.Run(dt, 0);
        m_shipSystem.Run(dt, 0);
        m_asteroidSystem.Run(dt, 0);
        m_flow.CountStep();
        return true;
    }

    void GameLayer::ApplyCommands()
    {
        // Due commands leave the queue in the order they came; later ones stay.
        std::vector<QueuedCommand> due;
        size_t kept = 0;
        for (const QueuedCommand& queued : m_commands)
        {
            if (queued.step <= m_flow.GetStepCount())
                due.push_back(queued);
            else
                m_commands[kept++] = queued;
        }
        m_commands.resize(kept);
        for (const QueuedCommand& queued : due)
            m_shop.Apply(queued.command);
    }

    void GameLayer::Render(float dt)
    {
        m_portalController.Run(dt, 1);
        m_bulletSystem.Run(dt, 1);
        m_towerSystem.Run(dt, 1);
        m_shipSystem.Run(dt, 1);
        m_asteroidSystem.Run(dt, 1);

        DrawCore();
        if (m_shop.IsPlacing())
            m_shop.DrawPlacementPreview(m_hoveredCell);
        DrawSceneMarks(dt);

        if (m_flow.ShowsBossBar())
        {
            for (Handle<Ship> ship : m_world.ships)
            {
                if (ship->isBoss)
                {
                    DrawBossHealth(*ship);
                    break;
                }
            }
        }

        DrawUpgradeMenu(dt);
        DrawHud(dt);
        DrawMinimap(dt);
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
