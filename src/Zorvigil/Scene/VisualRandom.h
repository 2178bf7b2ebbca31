#pragma once

#include <cstdint>

namespace Zorva
{
    // A small generator for looks only (stars, sparks, the menu's map). It never touches the C
    // library's rand(), which the match's rules draw from, so effects cannot change a match.
    class VisualRandom
    {
    public:
        explicit VisualRandom(uint32_t seed) : m_state(seed != 0 ? seed : 0x9E3779B9u) {}

        // xorshift32
        uint32_t NextBits()
        {
            m_state ^= m_state << 13;
            m_state ^= m_state >> 17;
            m_state ^= m_state << 5;
            return m_state;
        }

        // Uniform in [0, 1).
        float Next() { return static_cast<float>(NextBits() >> 8) * (1.0f / 16777216.0f); }
        float Range(float low, float high) { return low + (high - low) * Next(); }

    private:
        uint32_t m_state;
    };
}
