/*
 * Parses a typed seed. Spaces around it are trimmed, leading zeros are allowed ("007" gives 7),
 * and anything else fails.
 */
#include "MatchSeed.h"

namespace Zorva
{
    bool ParseMatchSeed(std::string_view text, unsigned& seed)
    {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        // At most 10 digits cannot overflow the loop's sum, so "4294967296" parses but is refused
        // below.
        if (text.empty() || text.size() > 10)
            return false;
        unsigned long long value = 0;
        for (char c : text)
        {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + static_cast<unsigned long long>(c - '0');
        }
        if (value > MaxMatchSeed)
            return false;
        seed = static_cast<unsigned>(value);
        return true;
    }
}
