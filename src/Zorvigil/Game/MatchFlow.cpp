/*
 * Judges each step of a match: a loss once lives run out, a win once the final wave has no ships
 * left, and the boss's arrival when few ships remain in that wave. It also paces the match.
 * BeginFrame adds clamped real time, times the speed, to an accumulator. TakeStep, called in a
 * loop, takes FixedStep slices from it up to the frame's cap. EndFrame drops the remainder and
 * measures the speed reached.
 */
#include "MatchFlow.h"

#include "GameWorld.h"
#include "MatchSettings.h"

#include "Zorvigil/LayerState.h"
#include "Zorvigil/Resources.h"

#include "Engine/AudioEngine.h"

#include <algorithm>
#include <cmath>

namespace Zorva
{
    namespace
    {
        constexpr float EndSoundVolume = 1.0f;
        constexpr int BossLeadIn = 10; // the boss comes when at most this many ships are left
    }

    MatchFlow::MatchFlow(const MatchContext& context, LayerState* pLayerState)
        : m_context(context),
          m_pLayerState(pLayerState)
    {
    }

    void MatchFlow::Start(const MatchSettings& settings)
    {
        // Only the end flag and the win condition change here; the boss flag, counters and speed
        // keep their values until Reset.
        m_ended = false;
        m_winCondition = settings.winCondition;
    }

    void MatchFlow::Reset()
    {
        m_bossSpawned = false;
        m_ended = false;
        m_accumulator = 0.0;
        m_stepCount = 0;
        m_stepLimit = -1;
        m_speed = 1;
        m_reachedSpeed = 1.0f;
        m_speedWindowTime = 0.0f;
        m_speedWindowSteps = 0;
    }

    bool MatchFlow::IsFinalWave() const
    {
        GameWorld& world = *m_context.pWorld;
        int remaining = 0;
        // Ships still waiting in any portal keep the wave from being final: at win condition 5,
        // wave 5 with 3 ships left to spawn is not final yet.
        for (Handle<Portal> portal : world.portals)
            remaining += portal->shipsToSpawn;
        // Wave is compared with >=, so a match past its win condition still counts; EndlessMode
        // never does.
        return m_winCondition != EndlessMode && world.wave >= m_winCondition && remaining == 0;
    }

    bool MatchFlow::ShowsBossBar() const
    {
        return m_bossSpawned && IsFinalWave() && m_context.pWorld->ships.Count() <= BossLeadIn;
    }

    bool MatchFlow::Update()
    {
        GameWorld& world = *m_context.pWorld;
        AudioEngine* pAudio = m_context.pApplication->GetAudioEngine();

        // Defeat first: a step that meets both tests is a loss.
        if (world.lives <= 0)
        {
            m_pLayerState->SetState(LayerId::GameOver);
            pAudio->Play(m_context.pResources->gameOverSound, EndSoundVolume, false);
            m_ended = true;
            return false;
        }

        if (IsFinalWave())
        {
            // The flag allows one boss attempt per match until Reset, even when SpawnBoss adds no
            // ship.
            if (world.ships.Count() <= BossLeadIn && !m_bossSpawned)
            {
                m_bossSpawned = true;
                SpawnBoss();
            }
            if (world.ships.Count() == 0)
            {
                m_pLayerState->SetState(LayerId::Win);
                pAudio->Play(m_context.pResources->winGameSound, EndSoundVolume, false);
                m_ended = true;
                return false;
            }
        }
        return true;
    }

    void MatchFlow::SpawnBoss()
    {
        GameWorld& world = *m_context.pWorld;
        // The boss leaves the portal that times the waves; with none, no boss comes.
        for (Handle<Portal> portal : world.portals)
        {
            // Only the first portal that times the waves gets a boss; the loop returns after it.
            if (!portal->controlsWaves)
                continue;
            Handle<Ship> newShip = world.ships.Add(m_context.pPhysics);
            if (!newShip.IsValid())
                return;
            Ship& boss = *newShip;
            boss.Init(portal->transform.position + glm::vec3(0.0f, -15.0f, 0.0f),
                      static_cast<int>(m_context.pResources->cargoAModel), ShipKind::Tank, world.wave, world.random);
            boss.isBoss = true;
            boss.transform.scale = glm::vec3(20.0f);
            boss.steering.maxSpeed = 40.0f;
            boss.steering.maxForce = 4.0f;
            // Init has set the kind's health for this wave; BossMaxHealth replaces it only for the
            // listed win conditions.
            boss.maxHealth = BossMaxHealth(boss.maxHealth);
            boss.health = boss.maxHealth;
            return;
        }
    }

    // Fixed boss health for 3, 5, 10 and 20 waves; any other condition, endless included, keeps
    // the health it is given.
    float MatchFlow::BossMaxHealth(float defaultHealth) const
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

    // [SECTION] Steps per frame

    void MatchFlow::BeginFrame(float frameTime)
    {
        // A stall (a dragged window, a debugger) must not hand the match a burst of steps:
        // the frame counts for at most MaxStepsPerFrame steps of real time.
        constexpr double MaxFrameTime = MaxStepsPerFrame * static_cast<double>(FixedStep);
        // Negative times count as zero. MaxFrameTime is 5/60 s, so a 0.5 s frame adds 0.0833 s; at
        // x2 that is ten steps, exactly StepCap.
        const double real = std::min(static_cast<double>(std::max(frameTime, 0.0f)), MaxFrameTime);
        m_accumulator += real * m_speed;
    }

    bool MatchFlow::TakeStep(int stepsThisFrame)
    {
        // The cap scales with speed, so x10 may run 50 steps in one frame.
        if (m_accumulator < FixedStep || stepsThisFrame >= StepCap())
            return false;
        if (m_stepLimit >= 0 && m_stepCount >= m_stepLimit)
            return false;
        m_accumulator -= FixedStep;
        return true;
    }

    // fmod keeps only the part below one step: 0.04 s leaves 0.04 - 2/60, about 0.0067 s.
    void MatchFlow::EndFrame(float frameTime, int steps)
    {
        // Whatever the cap left over is dropped: slow motion, never a backlog.
        if (m_accumulator >= FixedStep)
            m_accumulator = std::fmod(m_accumulator, static_cast<double>(FixedStep));

        constexpr float Window = 0.5f;
        m_speedWindowTime += frameTime;
        m_speedWindowSteps += steps;
        if (m_speedWindowTime < Window)
            return;
        // Steps times FixedStep is match time, so 45 steps over 0.5 s give 45 / 60 / 0.5 = 1.5.
        m_reachedSpeed = static_cast<float>(m_speedWindowSteps) * FixedStep / m_speedWindowTime;
        m_speedWindowTime = 0.0f;
        m_speedWindowSteps = 0;
    }

    void MatchFlow::SetSpeed(int speed)
    {
        if (speed != 1 && speed != 2 && speed != 3 && speed != 10)
            return;
        m_speed = speed;
        // The new speed shows at once and the window starts over, so frames at the old speed do
        // not blend into the next reading.
        m_reachedSpeed = static_cast<float>(speed);
        m_speedWindowTime = 0.0f;
        m_speedWindowSteps = 0;
    }

    void MatchFlow::CycleSpeed()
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
        // Only 10 reaches this branch, since SetSpeed keeps m_speed to the four values, so x10
        // wraps to x1.
        default:
            SetSpeed(1);
            break;
        }
    }
}
