/*
 * Builds a match context from the application's physics and audio engines through the four-pointer
 * constructor.
 */
#include "MatchContext.h"

#include "Engine/Application.h"

namespace Zorva
{
    MatchContext::MatchContext(Application* pApplication, GameWorld* pWorld, const Resources* pResources)
        : MatchContext(pApplication->GetPhysicsEngine(), pApplication->GetAudioEngine(), pWorld, pResources)
    {
    }
}
