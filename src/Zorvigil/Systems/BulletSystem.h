#pragma once

#include "MatchSystem.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/Bullet.h"

namespace Zorva
{
    // Keeps bullets in step with their bodies, expires them and removes those that touched a
    // ship (the ship system applies the damage).
    class BulletSystem : public MatchSystem<Bullet, GameWorld::BulletCapacity, &GameWorld::bullets>
    {
    public:
        using MatchSystem::MatchSystem;

        void UpdateItem(float dt, Handle<Bullet>& handle) override;
    };
}
