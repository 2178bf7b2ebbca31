#pragma once

#include "Engine/Core/System.h"
#include "Zorvigil/Game/Entities/Portal.h"

namespace Zorva
{
    class Application;
    class PhysicsEngine;
    struct GameWorld;
    struct Resources;

    // Starts the waves (the first portal of a match times them), hands every portal its
    // share and releases the ships one at a time. All wave state lives in the portals.
    class PortalController : public System<Portal, 8>
    {
    public:
        PortalController(Application* pApplication, GameWorld* pWorld, Resources* pResources);

        void UpdateItem(float dt, Handle<Portal>& handle) override;
        void RenderItem(float dt, Handle<Portal>& handle) override;

        static constexpr int ShipsPerWave = 50; // wave w sends w x 50 ships in total

    private:
        void StartWave(Portal& portal);
        void ReleaseShip(float dt, Portal& portal);

        Application* m_pApplication;
        PhysicsEngine* m_pPhysics;
        GameWorld* m_pWorld;
        Resources* m_pResources;
    };
}
