#pragma once

#include "Effects.h"
#include "SceneBackdrop.h"

namespace Zorva
{
    // The picture around a match that is not part of its rules: backdrop, effects and the clock
    // that animates them (it stops while the match is paused).
    struct MatchVisuals
    {
        SceneBackdrop backdrop;
        EffectPool effects;
        float time = 0.0f;
    };
}
