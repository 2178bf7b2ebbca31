/*
 * Formats a printf-style message into one string, prefixed with the tag, and writes it with a
 * single fputs to stdout or stderr.
 */
#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Zorva
{
    namespace
    {
        void Write(std::FILE* stream, const char* tag, const char* format, std::va_list args)
        {
            std::va_list count;
            // The first vsnprintf consumes its list, so it measures on a copy and leaves `args`
            // for the real pass.
            va_copy(count, args);
            int length = std::vsnprintf(nullptr, 0, format, count);
            va_end(count);
            if (length < 0)
                return;

            std::string line = tag ? std::string(tag) + ": " : std::string();
            size_t start = line.size();
            // One extra byte for the terminator vsnprintf writes, cut again right after.
            line.resize(start + static_cast<size_t>(length) + 1);
            std::vsnprintf(&line[start], static_cast<size_t>(length) + 1, format, args);
            line.resize(start + static_cast<size_t>(length));
            // An empty message still ends the line.
            if (line.empty() || line.back() != '\n')
                line += '\n';
            // One write per line, so lines from other threads never interleave inside it.
            std::fputs(line.c_str(), stream);
        }
    }

    void Log(const char* tag, const char* format, ...)
    {
        std::va_list args;
        va_start(args, format);
        Write(stdout, tag, format, args);
        va_end(args);
    }

    void LogError(const char* tag, const char* format, ...)
    {
        std::va_list args;
        va_start(args, format);
        Write(stderr, tag, format, args);
        va_end(args);
    }
}
