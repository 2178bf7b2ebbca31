#include "PortalController.h"

#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/Resources.h"

#include "Engine/AudioEngine.h"

#include <cmath>


namespace Zorva
{
    void PortalController::UpdateItem(float dt, Handle<Portal>& handle)
    {
        Portal& portal = *handle;

        // Waves follow one another only while the field is empty; the timer keeps what it
        // gathered in earlier empty stretches.
        if (m_context.pWorld->ships.Count() == 0 && portal.controlsWaves)
        {
            portal.waveTimer += dt;
            if (portal.waveTimer >= portal.waveInterval)
            {
                portal.waveTimer -= portal.waveInterval;
                StartWave(portal);
            }
        }

        if (portal.shipsToSpawn > 0)
            ReleaseShip(dt, portal);
    }

    void PortalController::StartWave(Portal&)
    {
        m_context.pAudio->Play(m_context.pResources->nextWaveSound, 0.8f, false);
        m_context.pWorld->wave += 1;
        WaveStatistics next;
        next.wave = m_context.pWorld->wave;
        next.lives = m_context.pWorld->lives;
        next.coinsHeld = m_context.pWorld->coins;
        m_context.pWorld->statistics.waves.push_back(next);
        int total = m_context.pWorld->wave * ShipsPerWave;

        // Portals are created together at the start of a match, so they fill slots 0 ... n-1.
        int n = m_context.pWorld->portals.Count();
        int share = static_cast<int>(std::roundf(static_cast<float>(total) / static_cast<float>(n)));
        int sum = 0;
        for (int i = 0; i < n; ++i)
        {
            if (i == n - 1)
                share = total - sum;
            Handle<Portal> target = m_context.pWorld->portals.Get(i);
            if (target.IsValid())
                target->shipsToSpawn = share;
            else
                ZORVA_ASSERT(false);
            sum += share;
        }
    }

    void PortalController::ReleaseShip(float dt, Portal& portal)
    {
        portal.spawnTimer += dt;
        if (portal.spawnTimer < portal.spawnInterval)
            return;

        // At most one ship per step however long the step; the timer keeps its remainder.
        // With the pool full (late endless waves) the ship waits at its portal for a slot.
        Handle<Ship> newShip = m_context.pWorld->ships.TryAdd(m_context.pPhysics);
        if (!newShip.IsValid())
            return;
        portal.spawnTimer -= portal.spawnInterval;
        portal.shipsToSpawn -= 1;

        float r = static_cast<float>(m_context.pWorld->random.Range(0, 100));
        int kind = ShipKind::Scout;
        if (portal.chanceNormal >= r)
            kind = ShipKind::Normal;
        else if (r > portal.chanceNormal && portal.chanceNormal + portal.chanceTank >= r)
            kind = ShipKind::Tank;

        uint32_t meshId = m_context.pResources->speederAModel;
        if (kind == ShipKind::Normal)
            meshId = m_context.pResources->speederBModel;
        else if (kind == ShipKind::Tank)
            meshId = m_context.pResources->cargoAModel;

        newShip->Init(portal.transform.position + glm::vec3(0.0f, -15.0f, 0.0f), static_cast<int>(meshId), kind,
                      m_context.pWorld->wave, m_context.pWorld->random);
        m_context.pWorld->statistics.Current().shipsReleased += 1;
    }
}
