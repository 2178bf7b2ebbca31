#pragma once

#include "Engine/Application.h"

namespace Zorva
{
    class PhysicsEngine;
    struct GameWorld;
    struct Resources;

    // What every system of a match works on: the application's engines, the world and the
    // loaded assets. Built once by the game layer and copied into each system.
    struct MatchContext
    {
        MatchContext(Application* pApplication, GameWorld* pWorld, Resources* pResources = nullptr)
            : pApplication(pApplication),
              pPhysics(pApplication->GetPhysicsEngine()),
              pWorld(pWorld),
              pResources(pResources)
        {
        }

        Application* pApplication;
        PhysicsEngine* pPhysics;
        GameWorld* pWorld;
        Resources* pResources;
    };
}
