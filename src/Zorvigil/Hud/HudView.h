#pragma once

#include "Zorvigil/Entities/GridCell.h"

namespace Zorva
{
    class CommandSink;
    class Match;

    // What the heads-up windows read in a frame: the match, and the player's input as the layer
    // reads it. They change nothing themselves: what the player asks goes to a CommandSink.
    struct HudView
    {
        Match& match;
        GridCell hoveredCell;
        bool keepPlacing; // Shift, or the right shoulder in gamepad mode
    };
}
