#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Zorva
{
    // Bytes of a file quoted on the console at most: enough to recognise a word, too few to flood.
    constexpr size_t MaxQuotedBytes = 64;

    // A piece of a file a player can replace, made safe to print: printable ASCII stays, a
    // backslash doubles, a tab, line break or carriage return shows as \t, \n or \r and every
    // other byte as \xHH, so no file can clear a terminal, retitle its window, rewrite its line or
    // cut it. Past maxBytes of the input the rest becomes "...".
    std::string ConsoleQuote(std::string_view bytes, size_t maxBytes = MaxQuotedBytes);

    // A message of several lines from a library that quotes the file (a model loader's warnings),
    // each line quoted as above; past maxLines the rest is counted in one last line.
    std::string ConsoleQuoteLines(std::string_view text, size_t maxLines, size_t maxLineBytes = 2 * MaxQuotedBytes);
}
