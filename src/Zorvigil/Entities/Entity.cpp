#include "Entity.h"

#include <atomic>

namespace Zorva
{
    int64_t NextEntityId()
    {
        // The replay viewer plays a second match on a thread of its own to take its keyframes.
        static std::atomic<int64_t> s_counter{0};
        return s_counter.fetch_add(1, std::memory_order_relaxed);
    }
}
