#pragma once

// The colours of the signals a player must tell apart at a glance: the placement ring free or
// blocked, the selected tower's range now and at its next level, the core-hit shock and the boss
// bar. One palette per colour-vision choice. Hue is never the only difference: the rings also
// differ in pattern and thickness (RangeRingStyleFor), the shock is a double ring, the boss bar
// carries its figure and tick marks.

#include "Zorvigil/Scene/ColourVision.h"

#include <glm/vec4.hpp>

namespace Zorva
{
    struct SignalPalette
    {
        glm::vec4 placing;   // free cell
        glm::vec4 blocked;
        glm::vec4 current;   // the selected tower's range
        glm::vec4 nextLevel; // the range its next level would have
        glm::vec4 coreHit;   // over 1: the scene's tint brightens the shock
        glm::vec4 bossFill;
        glm::vec4 previewBlocked; // tint of the tower previewed on a blocked cell
    };

    const SignalPalette& PaletteFor(ColourVision vision);
}
