#pragma once

#include <string_view>

namespace Zorva
{
    // The largest seed a match takes: the generator is seeded with 32 bits.
    constexpr unsigned long long MaxMatchSeed = 4294967295ULL;

    // A seed as a player types it: 1 to 10 decimal digits, 0 ... MaxMatchSeed, spaces around it
    // ignored. False for anything else (an empty text is no seed).
    bool ParseMatchSeed(std::string_view text, unsigned& seed);
}
