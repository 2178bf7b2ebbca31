#pragma once

namespace Zorva
{
    class Application;
    class AudioEngine;
    class GraphicsEngine;
    class PhysicsEngine;
    struct GameWorld;
    struct Resources;

    // What every system of a match works on: the engines, the world and the loaded assets.
    // Built once by the match and copied into each system. The graphics engine is only used by
    // the render passes and may be null where they never run (a headless match).
    struct MatchContext
    {
        MatchContext(PhysicsEngine* pPhysics, AudioEngine* pAudio, GraphicsEngine* pGraphics, GameWorld* pWorld,
                     const Resources* pResources)
            : pPhysics(pPhysics),
              pAudio(pAudio),
              pGraphics(pGraphics),
              pWorld(pWorld),
              pResources(pResources)
        {
        }
        // The application's engines.
        MatchContext(Application* pApplication, GameWorld* pWorld, const Resources* pResources);

        PhysicsEngine* pPhysics;
        AudioEngine* pAudio;
        GraphicsEngine* pGraphics;
        GameWorld* pWorld;
        const Resources* pResources;
    };
}
