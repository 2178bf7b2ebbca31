#pragma once

#include <atomic>
#include <cstdint>

namespace Zorva
{
    namespace Detail
    {
        inline std::atomic<uint64_t>& TypeCounter()
        {
            static std::atomic<uint64_t> counter{0};
            return counter;
        }
    }

    // Run-time type ids, handed out from one counter in order of first use. They depend on
    // that order, so never store or compare them across runs.
    template <typename T>
    class Type
    {
    public:
        static uint64_t Id()
        {
            // Function-local static initialisation is thread-safe, so concurrent first
            // calls for the same T still take one id.
            static const uint64_t id = Detail::TypeCounter().fetch_add(1);
            return id;
        }
    };
}
