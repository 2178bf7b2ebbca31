/*
 * A deterministic additive-feedback generator: Seed fills a ring of Degree words, Next advances it
 * one word, and Bits, Range and Disk build bytes, numbers and points from Next's outputs. GetState
 * and SetState copy the ring and its front, so the draws can be saved and resumed.
 */
#include "MatchRandom.h"

#include <glm/geometric.hpp>

namespace Zorva
{
    namespace
    {
        constexpr int Separation = 3; // r[i] = r[i - 31] + r[i - 3]
        constexpr int Discarded = 310;
    }

    void MatchRandom::Seed(unsigned seed)
    {
        // glibc's TYPE_3 state: 31 words from a Lehmer generator, then 310 outputs dropped.
        int32_t r[31];
        // A zero seed would keep every following Lehmer word at 0, so it is taken as 1.
        r[0] = static_cast<int32_t>(seed == 0 ? 1u : seed);
        for (int i = 1; i < 31; ++i)
        {
            // The split keeps each product within int32; a negative difference is brought back by
            // adding 2147483647.
            const int32_t hi = r[i - 1] / 127773;
            const int32_t lo = r[i - 1] % 127773;
            int32_t word = 16807 * lo - 2836 * hi;
            if (word < 0)
                word += 2147483647;
            r[i] = word;
        }
        // A ring of the last 34 words: 31 back and 3 back are the two taps.
        for (int i = 0; i < 31; ++i)
            m_state[i] = r[i];
        // Slots from 31 on repeat r[0], r[1], ..., and front 0 marks slot 0 as the oldest.
        for (int i = 31; i < Degree; ++i)
            m_state[i] = r[i - 31];
        m_front = 0;
        for (int i = 0; i < Discarded; ++i)
            Next();
    }

    MatchRandom::State MatchRandom::GetState() const
    {
        State state;
        for (int i = 0; i < Degree; ++i)
            state.words[i] = m_state[i];
        state.front = m_front;
        return state;
    }

    bool MatchRandom::SetState(const State& state)
    {
        // A front outside the ring is refused and leaves the state untouched.
        if (state.front < 0 || state.front >= Degree)
            return false;
        for (int i = 0; i < Degree; ++i)
            m_state[i] = state.words[i];
        m_front = state.front;
        return true;
    }

    int MatchRandom::Next()
    {
        // m_front is the oldest of the last 34 words: r[i - 34]; r[i - 31] follows it, r[i - 3] is 31 after.
        const int i31 = (m_front + 3) % Degree;
        const int i3 = (m_front + Degree - Separation) % Degree;
        // Adding as unsigned lets the sum wrap instead of overflowing a signed int.
        const uint32_t word = static_cast<uint32_t>(m_state[i31]) + static_cast<uint32_t>(m_state[i3]);
        m_state[m_front] = static_cast<int32_t>(word);
        m_front = (m_front + 1) % Degree;
        // The shift drops the low bit, so results are never negative.
        return static_cast<int>(word >> 1);
    }

    uint32_t MatchRandom::Bits()
    {
        uint32_t bits = 0;
        for (int byte = 0; byte < 4; ++byte)
            bits |= static_cast<uint32_t>(Next() % 255) << (8 * byte);
        return bits;
    }

    template <int TCount>
    void MatchRandom::Bits(uint32_t (&out)[TCount])
    {
        for (int c = 0; c < TCount; ++c)
            out[c] = 0;
        for (int byte = 0; byte < 4; ++byte)
        {
            // Bytes go to the components from last to first, one draw each, so three components
            // take 12 interleaved draws.
            for (int c = TCount - 1; c >= 0; --c)
                out[c] |= static_cast<uint32_t>(Next() % 255) << (8 * byte);
        }
    }

    float MatchRandom::Range(float min, float max)
    {
        return static_cast<float>(Bits()) / 4294967295.0f * (max - min) + min;
    }

    int MatchRandom::Range(int min, int max)
    {
        // Inclusive at both ends: Range(1, 6) takes Bits() % 6 + 1, giving 1 ... 6.
        return static_cast<int>(Bits() % static_cast<uint32_t>(max + 1 - min)) + min;
    }

    glm::vec3 MatchRandom::Range(const glm::vec3& min, const glm::vec3& max)
    {
        uint32_t bits[3];
        Bits(bits);
        glm::vec3 result;
        for (int c = 0; c < 3; ++c)
            result[c] = static_cast<float>(bits[c]) / 4294967295.0f * (max[c] - min[c]) + min[c];
        return result;
    }

    glm::vec2 MatchRandom::Disk(float radius)
    {
        glm::vec2 result(0.0f);
        // Rejection: points of the square [-radius, radius] x [-radius, radius] are drawn until
        // one lies in the disk, 8 draws per try.
        do
        {
            uint32_t bits[2];
            Bits(bits);
            for (int c = 0; c < 2; ++c)
                result[c] = static_cast<float>(bits[c]) / 4294967295.0f * (radius + radius) - radius;
        } while (glm::length(result) > radius);
        return result;
    }
}
