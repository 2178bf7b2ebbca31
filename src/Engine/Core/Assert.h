#pragma once

// Debug assertions for programming-contract failures. The message is the failed
// expression (or the given text), so a report names the broken contract.
// Assertions are on unless NDEBUG is defined; ZORVA_ENABLE_ASSERTS overrides.

#ifndef ZORVA_ENABLE_ASSERTS
#ifdef NDEBUG
#define ZORVA_ENABLE_ASSERTS 0
#else
#define ZORVA_ENABLE_ASSERTS 1
#endif
#endif

namespace Zorva
{
    // Called with the failed expression's text. The default handler prints
    // "Assertion failed: <message> (<file>:<line>)" to standard error and aborts.
    using AssertHandler = void (*)(const char* message, const char* file, int line);

    // Replaces the handler (tests record failures instead of aborting);
    // returns the previous one. Null restores the default.
    AssertHandler SetAssertHandler(AssertHandler handler);

    void AssertFailed(const char* message, const char* file, int line);
}

#if ZORVA_ENABLE_ASSERTS
#define ZORVA_ASSERT(expr) \
    ((expr) ? (void)0 : ::Zorva::AssertFailed(#expr, __FILE__, __LINE__))
#define ZORVA_ASSERT_MSG(expr, message) \
    ((expr) ? (void)0 : ::Zorva::AssertFailed(message, __FILE__, __LINE__))
#else
#define ZORVA_ASSERT(expr) ((void)0)
#define ZORVA_ASSERT_MSG(expr, message) ((void)0)
#endif
