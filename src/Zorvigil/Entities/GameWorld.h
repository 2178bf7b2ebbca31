#pragma once

#include "Asteroid.h"
#include "Bullet.h"
#include "Core.h"
#include "Portal.h"
#include "Ship.h"
#include "Tower.h"
#include "MatchRandom.h"
#include "MatchEvents.h"
#include "MatchStatistics.h"

#include "Engine/Core/ArrayPool.h"

#include <glm/vec3.hpp>

namespace Zorva
{
    // The match's plain values, apart from its entities. Their initialisers are the values a
    // match starts with, stated only here: a reset assigns a fresh copy.
    struct GameWorldValues
    {
        static constexpr float StartCoins = 50.0f;
        static constexpr int StartLives = 100;
        static constexpr float StartPrice = 10.0f;

        float coins = StartCoins;
        int lives = StartLives;
        int wave = 0; // 0 until the first wave starts
        float totalCoins = StartCoins; // never lowered by spending
        int towersPlaced = 0;          // never lowered by selling
        int kills = 0;                 // ships shot down
        int shots = 0;                 // bullets fired
        // The next tower's price per kind (see TowerShop).
        float archerPrice = StartPrice;
        float canonPrice = StartPrice;
        // The boss reached the core, which ends the match at the next step whatever the lives.
        // Only says why; not hashed and not in a snapshot (no match is kept in that one step).
        bool bossReachedCore = false;

        // The lives as shown and recorded: never below 0 (the boss ends a match by setting the
        // lives to -1, and two ships in one step can overshoot).
        int ShownLives() const { return lives < 0 ? 0 : lives; }
    };

    // One match: the core, the five entity pools and the values. Systems read and write the
    // fields directly; what is only seen (the camera, the turn of ships and guns) is the scene
    // drawer's.
    struct GameWorld : GameWorldValues
    {
        // Sizes the engine's working arrays for every body the pools can hold, so that no
        // physics step allocates.
        explicit GameWorld(PhysicsEngine* pPhysics);
        // Destroys every record still pooled, so no body stays registered with the physics
        // engine after its storage is freed (pools free their storage without destroying).
        ~GameWorld();

        GameWorld(const GameWorld&) = delete;
        GameWorld& operator=(const GameWorld&) = delete;

        // Marks every pooled record for removal (it still exists until the next flush).
        void RemoveAll();

        // Destroys the records removed since the last flush, pool by pool.
        void FlushRemoved();
        // Rewards: raises both the coins to spend and the coins earned in the match.
        void AddCoins(float amount);
        // Back to the start of a match: every value and the core as they start,
        // every entity destroyed. The random draws are left to the next match's seed.
        void Reset();

        // Each pool's capacity; the systems run pools of exactly these.
        static constexpr int PortalCapacity = 8;
        static constexpr int ShipCapacity = 5000;
        static constexpr int TowerCapacity = 1000;
        static constexpr int BulletCapacity = 10000;
        static constexpr int AsteroidCapacity = 1000;
        // Bodies: the core and one per portal, ship, bullet and asteroid (towers have none).
        static constexpr int BodyCapacity =
            1 + PortalCapacity + ShipCapacity + BulletCapacity + AsteroidCapacity;

        Core core;
        ArrayPool<Portal, PortalCapacity> portals;
        ArrayPool<Ship, ShipCapacity> ships;
        ArrayPool<Tower, TowerCapacity> towers;
        ArrayPool<Bullet, BulletCapacity> bullets;
        ArrayPool<Asteroid, AsteroidCapacity> asteroids;
        // Every random draw of the simulation; seeded when the match starts.
        MatchRandom random;
        MatchEvents events; // for the picture only: the last step's hits, kills, core hits, shots
        // The course of the match: per wave and per tower. Not hashed: it only describes.
        MatchStatistics statistics;
    };
}
