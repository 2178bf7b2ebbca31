#pragma once

#include "Engine/Core/Assert.h"

#include <string>
#include <vector>

namespace Zorva::Test
{
    // Records failed assertions instead of aborting, for as long as it lives, so a test can
    // check both the message and what the code does after the assertion.
    class AssertRecorder
    {
    public:
        AssertRecorder() : m_previous(SetAssertHandler(&Record)) { Messages().clear(); }
        ~AssertRecorder() { SetAssertHandler(m_previous); }

        AssertRecorder(const AssertRecorder&) = delete;
        AssertRecorder& operator=(const AssertRecorder&) = delete;

        // Messages recorded so far; always empty when assertions are compiled out.
        static std::vector<std::string>& Messages()
        {
            static std::vector<std::string> messages;
            return messages;
        }

        static constexpr bool Enabled = ZORVA_ENABLE_ASSERTS != 0;

    private:
        static void Record(const char* message, const char*, int) { Messages().push_back(message); }

        AssertHandler m_previous;
    };
}
