#pragma once

#include "Journal.h"

#include <string>

namespace Zorva
{
    class Match;

    // What replaying a journal found.
    struct ReplayCheck
    {
        bool matches = true;
        // The first wave whose start differs (its state or its step); 0 when every wave
        // matched and the end differs.
        int wave = 0;
        std::string what; // one line on the difference
    };

    // Whether a replay of the journal has a step left to run on match: the journal's end is not
    // reached. A match ends in a step that is not counted, so a journal that ended also runs
    // that one, and no more.
    bool ReplayStepDue(const Journal& journal, const Match& match);

    // Plays the journal's match on match (reset first) up to the journal's end and compares
    // every wave's start and the end with what the journal recorded. Stops at the first
    // difference.
    ReplayCheck ReplayJournal(const Journal& journal, Match& match);
}
