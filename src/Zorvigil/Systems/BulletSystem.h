#pragma once

#include "Engine/Core/System.h"
#include "MatchContext.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/Bullet.h"

namespace Zorva
{
    // Keeps bullets in step with their bodies, expires them and removes those that touched a
    // ship (the ship system applies the damage). Draws them as boxes along their flight.
    class BulletSystem : public System<Bullet, GameWorld::BulletCapacity>
    {
    public:
        explicit BulletSystem(const MatchContext& context);

        void UpdateItem(float dt, Handle<Bullet>& handle) override;
        void RenderItem(float dt, Handle<Bullet>& handle) override;

    private:
        MatchContext m_context;
    };
}
