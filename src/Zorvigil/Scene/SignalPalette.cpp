#include "SignalPalette.h"

namespace Zorva
{
    namespace
    {
        // Checked by simulating protanopia, deuteranopia and tritanopia on the drawn rings: in the
        // red-green, blue-yellow and high-contrast palettes each pair stays apart by colour alone
        // for the deficiencies it is meant for; in every palette the patterns keep them apart.
        constexpr SignalPalette Palettes[ColourVisionCount] = {
            // Default: cyan free, red blocked, green now, gold next.
            {{0.55f, 0.95f, 1.0f, 1.0f}, {1.0f, 0.25f, 0.2f, 1.0f}, {0.35f, 1.0f, 0.55f, 1.0f},
             {1.0f, 0.9f, 0.25f, 1.0f}, {1.6f, 0.15f, 0.1f, 1.0f}, {0.9f, 0.7f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},
            // Red-green: blue against orange and yellow, which no red-green deficiency confuses.
            {{0.35f, 0.75f, 1.0f, 1.0f}, {1.0f, 0.6f, 0.0f, 1.0f}, {0.25f, 0.55f, 1.0f, 1.0f},
             {1.0f, 0.95f, 0.35f, 1.0f}, {1.7f, 0.9f, 0.0f, 1.0f}, {1.0f, 0.6f, 0.0f, 1.0f}, {1.0f, 0.55f, 0.0f, 1.0f}},
            // Blue-yellow: cyan against red and pink.
            {{0.2f, 0.95f, 0.9f, 1.0f}, {1.0f, 0.15f, 0.35f, 1.0f}, {0.1f, 0.9f, 0.9f, 1.0f},
             {1.0f, 0.25f, 0.55f, 1.0f}, {1.7f, 0.1f, 0.4f, 1.0f}, {1.0f, 0.2f, 0.45f, 1.0f}, {1.0f, 0.1f, 0.35f, 1.0f}},
            // High contrast: white against saturated magenta and yellow, the shock at full brightness.
            {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.85f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
             {1.0f, 0.85f, 0.0f, 1.0f}, {2.0f, 2.0f, 2.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.85f, 1.0f}},
        };
    }

    const SignalPalette& PaletteFor(ColourVision vision)
    {
        const int i = static_cast<int>(vision);
        return Palettes[i >= 0 && i < ColourVisionCount ? i : 0];
    }
}
