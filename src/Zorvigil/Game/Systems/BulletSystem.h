#pragma once

#include "Engine/Core/System.h"
#include "Zorvigil/Game/Entities/Bullet.h"

namespace Zorva
{
    class Application;
    struct GameWorld;

    // Keeps bullets in step with their bodies, expires them and removes those that touched a
    // ship (the ship system applies the damage). Draws them as boxes along their flight.
    class BulletSystem : public System<Bullet, 10000>
    {
    public:
        BulletSystem(Application* pApplication, GameWorld* pWorld);

        void UpdateItem(float dt, Handle<Bullet>& handle) override;
        void RenderItem(float dt, Handle<Bullet>& handle) override;

    private:
        Application* m_pApplication;
        GameWorld* m_pWorld;
    };
}
