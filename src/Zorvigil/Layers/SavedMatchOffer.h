#pragma once

#include <cstdint>

namespace Zorva
{
    // What the main menu's "Continue" shows of the kept match.
    struct SavedMatchSummary
    {
        int winCondition = 0; // MatchLength's stored value
        int portals = 0;      // portal places in use
        int wave = 0;         // the last wave begun
        int64_t steps = 0;    // match time, in steps of 1/60 s
    };

    // The kept match behind the main menu's "Continue" (the game layer keeps it).
    class SavedMatchOffer
    {
    public:
        // The kept match; false when there is none, or it cannot be read (then it is set aside).
        virtual bool FindSavedMatch(SavedMatchSummary& out) = 0;
        enum class Progress
        {
            Playing,
            Done,
            Failed
        };
        // Starts restoring it; false (the file set aside, one console line) when it cannot be.
        virtual bool BeginContinue() = 0;
        // Plays the restore on for about `milliseconds`, so the menu keeps drawing meanwhile;
        // `fraction` says how far it is. Done: restored paused, at the very state it was saved
        // with. Failed: the file set aside, one console line.
        virtual Progress ContinueFor(double milliseconds, float& fraction) = 0;

    protected:
        ~SavedMatchOffer() = default;
    };
}
