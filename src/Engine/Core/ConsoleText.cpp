/*
 * Turns bytes from a file into text that prints as one plain console run. ConsoleQuote escapes and
 * truncates a single piece. ConsoleQuoteLines splits a message at line breaks, quotes each line
 * through ConsoleQuote, and counts the lines past its limit instead of printing them.
 */
#include "ConsoleText.h"

namespace Zorva
{
    std::string ConsoleQuote(std::string_view bytes, size_t maxBytes)
    {
        static constexpr char Digits[] = "0123456789abcdef";
        const bool cut = bytes.size() > maxBytes;
        if (cut)
            bytes = bytes.substr(0, maxBytes);
        std::string out;
        out.reserve(bytes.size() + 3);
        for (const char c : bytes)
        {
            const unsigned char byte = static_cast<unsigned char>(c);
            // Doubling the backslash keeps a literal "\x1b" typed in the file apart from the
            // escape made for a real 0x1b byte.
            if (c == '\\')
                out += "\\\\";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (byte >= 0x20 && byte < 0x7f)
                out += c;
            else
            {
                out += "\\x";
                // High nibble, then low nibble: byte 0xe9 gives "\xe9".
                out += Digits[byte >> 4];
                out += Digits[byte & 15];
            }
        }
        if (cut)
            out += "...";
        return out;
    }

    std::string ConsoleQuoteLines(std::string_view text, size_t maxLines, size_t maxLineBytes)
    {
        std::string out;
        size_t shown = 0;
        size_t left = 0;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view line = text.substr(start, end - start);
            // Skips the newline. A text ending in one stops here, so it yields no empty last line.
            start = end + 1;
            // Example: "a\nb\nc" with maxLines 2 prints a and b, then "and 1 more line".
            if (shown == maxLines)
                ++left;
            else
            {
                if (shown++ > 0)
                    out += '\n';
                out += ConsoleQuote(line, maxLineBytes);
            }
        }
        if (left > 0)
            out += "\nand " + std::to_string(left) + (left == 1 ? " more line" : " more lines");
        return out;
    }
}
