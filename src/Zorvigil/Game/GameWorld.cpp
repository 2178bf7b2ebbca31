/*
 * Flushes pending removals from each entity pool, and credits coins to both the spendable total
 * and the lifetime total.
 */
#include "GameWorld.h"

namespace Zorva
{
    void GameWorld::FlushRemoved()
    {
        portals.FlushRemoved();
        ships.FlushRemoved();
        towers.FlushRemoved();
        bullets.FlushRemoved();
        asteroids.FlushRemoved();
    }

    void GameWorld::AddCoins(float amount)
    {
        coins += amount;
        totalCoins += amount;
    }
}
