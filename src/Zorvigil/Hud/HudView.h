#pragma once

#include "Zorvigil/Entities/GridCell.h"

namespace Zorva
{
    class CommandSink;
    class Match;
    struct Camera;

    // What the heads-up windows read in a frame: the match, and the player's input as the layer
    // reads it. They change nothing themselves: what the player asks goes to a CommandSink.
    struct HudView
    {
        Match& match;
        GridCell hoveredCell;
        bool keepPlacing; // Shift, or the right shoulder in gamepad mode
        const Camera& camera;
        bool gamepadMode;   // input comes from the gamepad; the mouse is ignored
        bool showDebugInfo; // the debug section of the in-game menu is open
    };
}
