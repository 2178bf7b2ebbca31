#pragma once

// What the heads-up display says about the next wave: when it comes, how many ships and from
// how many portals; in the final wave, that the boss comes. Read from the world and the portals'
// wave timer, so it always matches what the portal controller will do.

#include <cstddef>

namespace Zorva
{
    struct GameWorld;

    struct WavePreview
    {
        enum State : int
        {
            None = 0,        // no portal times the waves: nothing to say
            Countdown = 1,   // the field is clear; the next wave comes in `seconds`
            AfterField = 2,  // ships are still out; the timer waits for the field to clear
            BossComing = 3,  // final wave, the boss comes when few ships are left
            BossHere = 4,    // final wave, the boss is out
        };

        int state = None;
        int wave = 0;        // the number of the next wave
        int ships = 0;       // ships it brings
        int portals = 0;     // portals they come from
        float seconds = 0.0f;
        bool final = false;  // the next wave is the last one (the boss follows)
    };

    // winCondition: waves to survive, MatchLength::Endless for endless.
    WavePreview PreviewNextWave(GameWorld& world, int winCondition, bool bossSpawned);

    // The line shown, e.g. "Next wave in 4 s: 50 ships from 3 portals". Empty for None.
    void FormatWavePreview(const WavePreview& preview, char* text, size_t size);
}
