/*
 * Sends assertion failures to a replaceable handler held in an atomic function pointer, so
 * swapping and calling the handler may happen on different threads. The default handler prints the
 * message, file and line to standard error and then aborts.
 */
#include "Assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Zorva
{
    namespace
    {
        void DefaultHandler(const char* message, const char* file, int line)
        {
            std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", message, file, line);
            std::fflush(stderr);
            std::abort();
        }

        std::atomic<AssertHandler> g_handler{&DefaultHandler};
    }

    AssertHandler SetAssertHandler(AssertHandler handler)
    {
        return g_handler.exchange(handler ? handler : &DefaultHandler);
    }

    void AssertFailed(const char* message, const char* file, int line)
    {
        g_handler.load()(message, file, line);
    }
}
