#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Zorva
{
    // A seeded generator for one match. The sequence and the conversions to ranges are those
    // the game has always drawn through glm's random functions on the C library's rand()
    // (glibc's additive feedback generator), so a seed replays the matches it always gave,
    // now independent of anything else in the process that draws random numbers.
    class MatchRandom
    {
    public:
        explicit MatchRandom(unsigned seed = 1) { Seed(seed); }

        // As srand(seed): seed 0 is seed 1.
        void Seed(unsigned seed);
        // As rand(): 0 ... 2^31 - 1.
        int Next();

        // Uniform in [min, max] (floats) and min ... max (integers), as glm::linearRand.
        float Range(float min, float max);
        int Range(int min, int max);
        glm::vec3 Range(const glm::vec3& min, const glm::vec3& max);
        // A point of the disk of radius around the origin, as glm::diskRand.
        glm::vec2 Disk(float radius);

        // The whole generator, to keep a match and take it up again exactly where it was.
        static constexpr int StateWords = 34;
        struct State
        {
            int32_t words[StateWords] = {};
            int front = 0; // 0 ... StateWords - 1
        };
        State GetState() const;
        // False, changing nothing, for a front outside the ring.
        bool SetState(const State& state);

    private:
        // 32 random bits made of four draws, low byte first.
        uint32_t Bits();
        // Several components fill byte by byte, every component's byte from one draw, the
        // last component first.
        template <int TCount>
        void Bits(uint32_t (&out)[TCount]);

        static constexpr int Degree = StateWords;
        int32_t m_state[Degree] = {};
        int m_front = 0;
    };
}
