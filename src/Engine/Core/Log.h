#pragma once

namespace Zorva
{
    // One console line, "Tag: message", written whole. With a null tag the message is printed as
    // it is, for the fixed lines players and tests read. A message that already ends in a newline
    // gets no second one.
    void Log(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same on stderr: loader failures and driver messages that are not the game's own output.
    void LogError(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
}
