#pragma once

namespace Zorva
{
    class Match;

    // The line at the top: when the next wave comes, how many ships from how many portals, or
    // in the final wave when the boss comes. Information only: it takes no click.
    class NextWaveLine
    {
    public:
        void Draw(Match& match) const;
    };

    // The boss's health, at the top centre while it is on the field in the final wave.
    class BossBar
    {
    public:
        void Draw(Match& match) const;
    };
}
