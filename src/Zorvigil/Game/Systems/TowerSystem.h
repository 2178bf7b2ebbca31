#pragma once

#include "Engine/Core/System.h"
#include "Zorvigil/Game/Entities/Tower.h"

namespace Zorva
{
    class Application;
    class PhysicsEngine;
    struct GameWorld;
    struct Resources;

    // Every tower targets the nearest ship in range, runs its cooldown while it has one and
    // fires a bullet led onto where the ship will be. Draws the turning gun and the base.
    class TowerSystem : public System<Tower, 1000>
    {
    public:
        TowerSystem(Application* pApplication, GameWorld* pWorld, Resources* pResources);

        void UpdateItem(float dt, Handle<Tower>& handle) override;
        void RenderItem(float dt, Handle<Tower>& handle) override;

        static constexpr float BulletSpeed = 1500.0f;

    private:
        Application* m_pApplication;
        PhysicsEngine* m_pPhysics;
        GameWorld* m_pWorld;
        Resources* m_pResources;
    };
}
