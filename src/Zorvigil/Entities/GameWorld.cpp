/*
 * Owns one match's pools and values and returns them to a match's start; removal is two-phase,
 * marking records first and destroying them at a flush.
 */
#include "GameWorld.h"

namespace Zorva
{
    GameWorld::GameWorld(PhysicsEngine* pPhysics) : core(pPhysics)
    {
        if (pPhysics != nullptr)
            pPhysics->Reserve(BodyCapacity);
        statistics.Reset(coins, lives);
    }

    GameWorld::~GameWorld()
    {
        RemoveAll();
        FlushRemoved();
    }

    void GameWorld::RemoveAll()
    {
        // Removing while iterating works because Remove only marks; the record lives on until
        // FlushRemoved.
        for (Handle<Portal> portal : portals)
            portals.Remove(portal);
        for (Handle<Ship> ship : ships)
            ships.Remove(ship);
        for (Handle<Tower> tower : towers)
            towers.Remove(tower);
        for (Handle<Bullet> bullet : bullets)
            bullets.Remove(bullet);
        for (Handle<Asteroid> asteroid : asteroids)
            asteroids.Remove(asteroid);
        events.Clear();
    }

    void GameWorld::FlushRemoved()
    {
        portals.FlushRemoved();
        ships.FlushRemoved();
        towers.FlushRemoved();
        bullets.FlushRemoved();
        asteroids.FlushRemoved();
    }

    void GameWorld::Reset()
    {
        // The values go first, so statistics.Reset below sees the start coins (50) and lives
        // (100).
        static_cast<GameWorldValues&>(*this) = GameWorldValues();
        // Destroys records already removed; RemoveAll then marks the rest, and the second flush
        // destroys those.
        FlushRemoved();
        core.Reset();
        RemoveAll();
        FlushRemoved();
        statistics.Reset(coins, lives);
    }

    void GameWorld::AddCoins(float amount)
    {
        coins += amount;
        totalCoins += amount;
        statistics.Current().coinsEarned += amount;
    }
}
