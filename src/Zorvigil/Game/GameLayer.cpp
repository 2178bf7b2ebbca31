#include "GameLayer.h"

#include "MapGrid.h"

#include "Zorvigil/LayerState.h"
#include "Zorvigil/Resources.h"

#include "Engine/Application.h"
#include "Engine/AudioEngine.h"
#include "Engine/Graphics/GraphicsEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

namespace Zorva
{
    namespace
    {
        constexpr float MusicVolume = 0.5f;
        constexpr float EndSoundVolume = 1.0f;
        constexpr int BossLeadIn = 10; // the boss comes when at most this many ships are left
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
          m_selectedTower()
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
        std::printf("Switched to GameLayer, with a win condition of %i waves\n", settings.winCondition);
        m_world.FlushRemoved();
        m_world.random.Seed(settings.seed);
        m_ended = false;
        m_winCondition = settings.winCondition;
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

        m_bossSpawned = false;
        m_placingKind = 0;
        Deselect();
        m_commands.clear();
        m_ended = false;
        m_accumulator = 0.0;
        m_stepCount = 0;
        m_stepLimit = -1;
        m_speed = 1;
        m_reachedSpeed = 1.0f;
        m_speedWindowTime = 0.0f;
        m_speedWindowSteps = 0;

        m_world.Reset();
        // Gamepad mode is over, so the mouse must work again in the next match.
        if (ImGui::GetCurrentContext() != nullptr)
            ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
        m_visuals.effects.Clear();
    }

    void GameLayer::FlushRemoved() { m_world.FlushRemoved(); }

    bool GameLayer::IsFinalWave()
    {
        int remaining = 0;
        for (Handle<Portal> portal : m_world.portals)
            remaining += portal->shipsToSpawn;
        return m_winCondition != EndlessMode && m_world.wave >= m_winCondition && remaining == 0;
    }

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

        // A stall (a dragged window, a debugger) must not hand the match a burst of steps:
        // the frame counts for at most MaxStepsPerFrame steps of real time.
        constexpr double MaxFrameTime = MaxStepsPerFrame * static_cast<double>(FixedStep);
        const double real = std::min(static_cast<double>(std::max(frameTime, 0.0f)), MaxFrameTime);
        m_accumulator += real * m_speed;

        int steps = 0;
        while (m_accumulator >= FixedStep && steps < StepCap())
        {
            if (m_stepLimit >= 0 && m_stepCount >= m_stepLimit)
                break;
            m_accumulator -= FixedStep;
            if (!Step(FixedStep))
                break;
            ++steps;
        }
        // Whatever the cap left over is dropped: slow motion, never a backlog.
        if (m_accumulator >= FixedStep)
            m_accumulator = std::fmod(m_accumulator, static_cast<double>(FixedStep));
        MeasureSpeed(frameTime, steps);
    }

    void GameLayer::MeasureSpeed(float frameTime, int steps)
    {
        constexpr float Window = 0.5f;
        m_speedWindowTime += frameTime;
        m_speedWindowSteps += steps;
        if (m_speedWindowTime < Window)
            return;
        m_reachedSpeed = static_cast<float>(m_speedWindowSteps) * FixedStep / m_speedWindowTime;
        m_speedWindowTime = 0.0f;
        m_speedWindowSteps = 0;
    }

    void GameLayer::SetSpeed(int speed)
    {
        if (speed != 1 && speed != 2 && speed != 3 && speed != 10)
            return;
        m_speed = speed;
        m_reachedSpeed = static_cast<float>(speed);
        m_speedWindowTime = 0.0f;
        m_speedWindowSteps = 0;
    }

    void GameLayer::CycleSpeed()
    {
        switch (m_speed)
        {
        case 1:
            SetSpeed(2);
            break;
        case 2:
            SetSpeed(3);
            break;
        case 3:
            SetSpeed(10);
            break;
        default:
            SetSpeed(1);
            break;
        }
    }

    bool GameLayer::Step(float dt)
    {
        if (m_ended)
            return false;
        ApplyCommands();
        m_world.FlushRemoved();
        m_pApplication->GetPhysicsEngine()->Update(dt, 0);
        if (!UpdateMatchFlow())
        {
            m_ended = true;
            return false;
        }

        m_portalController.Run(dt, 0);
        m_bulletSystem.Run(dt, 0);
        m_towerSystem.Run(dt, 0);
        m_shipSystem.Run(dt, 0);
        m_asteroidSystem.Run(dt, 0);
        m_stepCount += 1;
        return true;
    }

    bool GameLayer::UpdateMatchFlow()
    {
        AudioEngine* pAudio = m_pApplication->GetAudioEngine();

        // Defeat first: a step that meets both tests is a loss.
        if (m_world.lives <= 0)
        {
            m_pLayerState->SetState(LayerId::GameOver);
            pAudio->Play(m_pResources->gameOverSound, EndSoundVolume, false);
            return false;
        }

        if (IsFinalWave())
        {
            if (m_world.ships.Count() <= BossLeadIn)
                UpdateBoss();
            if (m_world.ships.Count() == 0)
            {
                m_pLayerState->SetState(LayerId::Win);
                pAudio->Play(m_pResources->winGameSound, EndSoundVolume, false);
                return false;
            }
        }
        return true;
    }

    void GameLayer::UpdateBoss()
    {
        if (!m_bossSpawned)
        {
            m_bossSpawned = true;
            SpawnBoss();
        }
    }

    void GameLayer::SpawnBoss()
    {
        // The boss leaves the portal that times the waves; with none, no boss comes.
        for (Handle<Portal> portal : m_world.portals)
        {
            if (!portal->controlsWaves)
                continue;
            Handle<Ship> newShip = m_world.ships.Add(m_pApplication->GetPhysicsEngine());
            if (!newShip.IsValid())
                return;
            Ship& boss = *newShip;
            boss.Init(portal->transform.position + glm::vec3(0.0f, -15.0f, 0.0f),
                      static_cast<int>(m_pResources->cargoAModel), ShipKind::Tank, m_world.wave, m_world.random);
            boss.isBoss = true;
            boss.transform.scale = glm::vec3(20.0f);
            boss.steering.maxSpeed = 40.0f;
            boss.steering.maxForce = 4.0f;
            boss.maxHealth = BossMaxHealth(boss.maxHealth);
            boss.health = boss.maxHealth;
            return;
        }
    }

    float GameLayer::BossMaxHealth(float defaultHealth) const
    {
        switch (m_winCondition)
        {
        case 3:
            return 20000.0f;
        case 5:
            return 30000.0f;
        case 10:
            return 100000.0f;
        case 20:
            return 180000.0f;
        default:
            return defaultHealth;
        }
    }

    void GameLayer::Render(float dt)
    {
        m_portalController.Run(dt, 1);
        m_bulletSystem.Run(dt, 1);
        m_towerSystem.Run(dt, 1);
        m_shipSystem.Run(dt, 1);
        m_asteroidSystem.Run(dt, 1);

        DrawCore();
        if (m_placingKind != 0)
            UpdatePlacementPreview();
        DrawSceneMarks(dt);

        // The bar shows from the boss's arrival while few ships are left in the final wave.
        if (m_bossSpawned && IsFinalWave() && m_world.ships.Count() <= BossLeadIn)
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
