#pragma once

#include "MatchSystem.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/Portal.h"

namespace Zorva
{
    // Starts the waves (the first portal of a match times them), hands every portal its
    // share and releases the ships one at a time. All wave state lives in the portals.
    class PortalController : public MatchSystem<Portal, GameWorld::PortalCapacity, &GameWorld::portals>
    {
    public:
        using MatchSystem::MatchSystem;

        void UpdateItem(float dt, Handle<Portal>& handle) override;

        static constexpr int ShipsPerWave = 50; // wave w sends w x 50 ships in total

    private:
        void StartWave(Portal& portal);
        void ReleaseShip(float dt, Portal& portal);

    };
}
