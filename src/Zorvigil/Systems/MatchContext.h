#pragma once

namespace Zorva
{
    class Application;
    class AudioEngine;
    class PhysicsEngine;
    struct GameWorld;
    struct Resources;

    // What every system of a match works on: the engines, the world and the loaded assets.
    // Built once by the match and copied into each system. It draws nothing: the scene is drawn
    // apart from the match.
    struct MatchContext
    {
        MatchContext(PhysicsEngine* pPhysics, AudioEngine* pAudio, GameWorld* pWorld,
                     const Resources* pResources)
            : pPhysics(pPhysics),
              pAudio(pAudio),
              pWorld(pWorld),
              pResources(pResources)
        {
        }
        // The application's engines.
        MatchContext(Application* pApplication, GameWorld* pWorld, const Resources* pResources);

        PhysicsEngine* pPhysics;
        AudioEngine* pAudio;
        GameWorld* pWorld;
        const Resources* pResources;
    };
}
