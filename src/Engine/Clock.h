/*
 * Measures frame time on steady_clock in nanoseconds. Restart sets start and last to now, and
 * Elapsed returns now minus start without resetting. Application therefore reads Elapsed and then
 * calls Restart once per frame.
 */
#pragma once

#include <chrono>
#include <cstdint>

namespace Zorva
{
    // Frame timer on the monotonic clock, in nanoseconds.
    class Clock
    {
    public:
        void Restart()
        {
            start = Now();
            last = Now();
        }

        std::chrono::nanoseconds Elapsed()
        {
            last = Now();
            return std::chrono::nanoseconds(last - start);
        }

        static float ToSeconds(std::chrono::nanoseconds duration)
        {
            // For example, 33,333,333 ns divides to about 0.0333 s.
            return static_cast<float>(duration.count()) / 1000000000.0f;
        }

        int64_t start = 0;
        int64_t last = 0;

    private:
        static int64_t Now()
        {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        }
    };
}
