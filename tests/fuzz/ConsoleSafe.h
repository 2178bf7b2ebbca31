#pragma once

// What a reader says about a file it refuses reaches a terminal: no raw control byte (an escape
// sequence would clear it or retitle its window) and no line longer than a console line should be.

#include <cstddef>
#include <string>

inline bool ConsoleSafe(const std::string& text)
{
    size_t line = 0;
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\n')
        {
            line = 0;
            continue;
        }
        if (byte < 0x20 || byte >= 0x7f || ++line > 400)
            return false;
    }
    return true;
}
