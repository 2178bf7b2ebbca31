/*
 * Maps each ColourVision value to its settings-file key and its menu label through two tables
 * indexed by the enum's integer value. It also parses a key back into a value.
 */
#include "ColourVision.h"

namespace Zorva
{
    namespace
    {
        constexpr const char* Keys[ColourVisionCount] = {"default", "red-green", "blue-yellow", "high-contrast"};
        constexpr const char* Labels[ColourVisionCount] = {"Default", "Red-green", "Blue-yellow", "High contrast"};

        int Index(ColourVision vision)
        {
            const int i = static_cast<int>(vision);
            // Out-of-range values fall back to index 0, so an invalid value gets Default's key and
            // label.
            return i >= 0 && i < ColourVisionCount ? i : 0;
        }
    }

    const char* ColourVisionKey(ColourVision vision) { return Keys[Index(vision)]; }

    const char* ColourVisionLabel(ColourVision vision) { return Labels[Index(vision)]; }

    bool ParseColourVision(const std::string& text, ColourVision* vision)
    {
        for (int i = 0; i < ColourVisionCount; ++i)
        {
            // The match is exact and case-sensitive; the first matching key wins.
            if (text == Keys[i])
            {
                *vision = static_cast<ColourVision>(i);
                return true;
            }
        }
        return false;
    }
}
