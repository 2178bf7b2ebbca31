#include "MatchFlow.h"

#include "Match.h"
#include "MatchSettings.h"

#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/Entities/GameWorld.h"

#include "Engine/AudioEngine.h"

namespace Zorva
{
    namespace
    {
        constexpr float EndSoundVolume = 1.0f;
        constexpr int BossLeadIn = 10; // the boss comes when at most this many ships are left
    }

    MatchFlow::MatchFlow(const MatchContext& context)
        : m_context(context)
    {
    }

    void MatchFlow::Start(const MatchSettings& settings)
    {
        m_outcome = MatchOutcome::Running;
        m_winCondition = settings.winCondition;
    }

    void MatchFlow::Reset()
    {
        m_bossSpawned = false;
        m_outcome = MatchOutcome::Running;
    }

    bool MatchFlow::IsFinalWave() const
    {
        GameWorld& world = *m_context.pWorld;
        int remaining = 0;
        for (Handle<Portal> portal : world.portals)
            remaining += portal->shipsToSpawn;
        return m_winCondition != Match::EndlessMode && world.wave >= m_winCondition && remaining == 0;
    }

    bool MatchFlow::ShowsBossBar() const
    {
        return m_bossSpawned && IsFinalWave() && m_context.pWorld->ships.Count() <= BossLeadIn;
    }

    void MatchFlow::End(MatchOutcome outcome, uint32_t sound)
    {
        m_outcome = outcome;
        m_context.pAudio->Play(sound, EndSoundVolume, false);
    }

    bool MatchFlow::Update()
    {
        GameWorld& world = *m_context.pWorld;

        // Defeat first: a step that meets both tests is a loss.
        if (world.lives <= 0)
        {
            End(MatchOutcome::Lost, m_context.pResources->gameOverSound);
            return false;
        }

        if (IsFinalWave())
        {
            if (world.ships.Count() <= BossLeadIn && !m_bossSpawned)
            {
                m_bossSpawned = true;
                SpawnBoss();
            }
            if (world.ships.Count() == 0)
            {
                End(MatchOutcome::Won, m_context.pResources->winGameSound);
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
            boss.maxHealth = BossMaxHealth(boss.maxHealth);
            boss.health = boss.maxHealth;
            world.statistics.Current().shipsReleased += 1;
            return;
        }
    }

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
}
