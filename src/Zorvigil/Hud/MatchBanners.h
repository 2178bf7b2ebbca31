#pragma once

#include "HudLayout.h"

namespace Zorva
{
    class Match;
    struct SignalPalette;

    // The line at the top: when the next wave comes, how many ships from how many portals, or
    // in the final wave when the boss comes. Information only: it takes no click. Centred at the
    // top unless that would cover another window (the heads-up window widened while placing on a
    // narrow display, the boss bar): then beside or below them.
    class NextWaveLine
    {
    public:
        // Wider than the room right of `left` (a panel's edge), the line wraps.
        void Draw(Match& match, const HudBox* taken, int count, float left = 0.0f);
        // Empty when the line was not shown.
        const HudBox& GetBox() const { return m_box; }

    private:
        HudBox m_box;
    };

    // The boss's health, at the top centre while it is on the field in the final wave: its
    // percentage in figures and tick marks every tenth, so it reads without its colour.
    class BossBar
    {
    public:
        // Centred between `left` (a panel's edge) and the display's right edge.
        void Draw(Match& match, const SignalPalette& palette, float left = 0.0f);
        const HudBox& GetBox() const { return m_box; }

    private:
        HudBox m_box;
    };
}
