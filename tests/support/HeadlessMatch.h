#pragma once

#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/Match/Match.h"

#include "Engine/NullAudioEngine.h"
#include "Engine/Physics/PhysicsEngine.h"

namespace Zorva::Test
{
    // What MatchRun builds: a match on its own physics engine (two matches on one engine would
    // share its tree), nothing drawn, nothing heard.
    struct HeadlessMatch
    {
        HeadlessMatch() : resources(StartupResources()), match(&physics, &audio, &resources) {}
        PhysicsEngine physics;
        NullAudioEngine audio;
        Resources resources;
        Match match;
    };
}
