#pragma once

// Replaces the global allocation functions with ones that count every allocation. Include it
// in exactly one source file of a program: the definitions below are the program's own.

#include <atomic>
#include <cstdlib>
#include <new>

namespace Zorva::Test
{
    inline std::atomic<long long> g_allocationCount{0};
}

void* operator new(std::size_t size)
{
    Zorva::Test::g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }

// The storage comes from malloc above, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
