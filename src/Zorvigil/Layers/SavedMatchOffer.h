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
        // Restores it paused, at the very state it was saved with; false (the file set aside,
        // one console line) when it cannot be.
        virtual bool ContinueSavedMatch() = 0;

    protected:
        ~SavedMatchOffer() = default;
    };
}
