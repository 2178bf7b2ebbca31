#pragma once

#include <string>

namespace Zorva
{
    // The palette the game's signals use (placement and range rings, boss bar, core shock). Each
    // signal also differs in shape or pattern, so none of them hangs on hue alone.
    enum class ColourVision : int
    {
        Default = 0,
        RedGreen = 1,    // protanopia and deuteranopia: no red against green
        BlueYellow = 2,  // tritanopia: no blue against green, no yellow against violet
        HighContrast = 3,
    };
    constexpr int ColourVisionCount = 4;

    // As the settings file writes it: "default", "red-green", "blue-yellow", "high-contrast".
    const char* ColourVisionKey(ColourVision vision);
    // False, leaving *vision alone, for any other text.
    bool ParseColourVision(const std::string& text, ColourVision* vision);
    // As the options menu shows it.
    const char* ColourVisionLabel(ColourVision vision);
}
