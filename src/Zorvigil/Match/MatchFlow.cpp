/*
 * Decides, once per step, whether a match is lost, won or due its boss. It reads the world through
 * its own copy of the context. Start sets the win condition and Reset clears the outcome and the
 * boss flag. Once Update sets an outcome other than Running, HasEnded turns true and the match's
 * Step stops doing anything. The boss is tried at most once per match, even when its spawn fails.
 */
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

    int MatchFlow::ShipsToRelease() const
    {
        // Sums shipsToSpawn over every portal; with no portals it is 0.
        int remaining = 0;
        for (Handle<Portal> portal : m_context.pWorld->portals)
            remaining += portal->shipsToSpawn;
        return remaining;
    }

    bool MatchFlow::IsFinalWave() const
    {
        // Needs both the wave test and every portal empty.
        return IsInFinalWave(m_winCondition, m_context.pWorld->wave) && ShipsToRelease() == 0;
    }

    bool MatchFlow::ShowsBossBar() const
    {
        GameWorld& world = *m_context.pWorld;
        return m_bossSpawned && IsBossDue(m_winCondition, world.wave, ShipsToRelease(), world.ships.Count());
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

        // The flag is set before the spawn, so a boss that finds no portal or no pool slot is not
        // retried.
        if (!m_bossSpawned && IsBossDue(m_winCondition, world.wave, ShipsToRelease(), world.ships.Count()))
        {
            m_bossSpawned = true;
            SpawnBoss();
        }
        // Ships still alive count, the boss among them, so the step that spawns the boss never
        // wins.
        if (IsFinalWave() && world.ships.Count() == 0)
        {
            End(MatchOutcome::Won, m_context.pResources->winGameSound);
            return false;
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
            // With the pool full the match goes on without its boss.
            Handle<Ship> newShip = world.ships.TryAdd(m_context.pPhysics);
            if (!newShip.IsValid())
                return;
            Ship& boss = *newShip;
            // Placed 15 units below the portal on y. Init may draw from the world's generator, and
            // the boss's size, steering and health are then set over what Init gave.
            boss.Init(portal->transform.position + glm::vec3(0.0f, -15.0f, 0.0f),
                      static_cast<int>(m_context.pResources->cargoAModel), ShipKind::Tank, world.wave, world.random);
            boss.isBoss = true;
            boss.transform.scale = glm::vec3(20.0f);
            boss.steering.maxSpeed = 40.0f;
            boss.steering.maxForce = 4.0f;
            boss.maxHealth = BossMaxHealth(boss.maxHealth);
            boss.health = boss.maxHealth;
            // Counted only after a slot was found.
            world.statistics.Current().shipsReleased += 1;
            return;
        }
    }

    float MatchFlow::BossMaxHealth(float defaultHealth) const
    {
        const MatchLength* pLength = FindMatchLength(m_winCondition);
        // A length with no entry, or one with a bossHealth of 0 or less, keeps the tank's health
        // from Init.
        return pLength && pLength->bossHealth > 0.0f ? pLength->bossHealth : defaultHealth;
    }
}
