#pragma once

#include "Zorvigil/Entities/MatchLengths.h"

namespace Zorva
{
    // What the settings screen hands the match as it starts one.
    struct MatchSettings
    {
        // Waves to survive, one of MatchLengths; MatchLength::Endless plays without end.
        int winCondition = MatchLength::TwoWaves;
        // Bit mask of the eight portal places.
        int portalLocations = 0;
        // Seeds every random draw of the match; the same seed replays the same match.
        unsigned seed = 0;
    };
}
