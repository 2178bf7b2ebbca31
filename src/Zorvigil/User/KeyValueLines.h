#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Zorva
{
    // How a line's key ends: "key = value" (settings) or "key value ..." (records).
    enum class KeySeparator
    {
        Equals,
        Blank,
    };

    // One meaningful line of a file a player may edit.
    struct KeyValueLine
    {
        int number = 0;       // from 1, as an editor counts them
        bool section = false; // a "[name]" line: no key, nothing to read, kept on rewrites
        std::string key;      // empty when the line is damaged (no key, or not in the file's form)
        std::string value;    // after the separator, trimmed
        std::string raw;      // as written, without its line break: what a rewrite carries through
    };

    // Splits the text of a settings or records file into its meaningful lines. A UTF-8 byte-order
    // mark is skipped, '\r' before a line break is dropped, '#' starts a comment; blank and
    // comment-only lines are left out. The one reader of every key-value file the game writes.
    std::vector<KeyValueLine> ReadKeyValueLines(std::string_view text, KeySeparator separator);

    // "<path>: line N (key) is damaged", one line, for the player to find and mend it.
    std::string DamagedLineText(const std::string& path, const KeyValueLine& line);

    // Appends `problem` to a report of damaged lines, one per line. Past a few, the report ends in
    // one count instead, so a binary file cannot flood the console.
    void AddLineProblem(std::string* report, int* count, const std::string& problem);

    // The lines of the file now at `path` that a rewrite must keep: those with keys this version
    // does not know (a newer version's), under their [section] lines. Each ends in a line break.
    // Empty when there is no such file or it cannot be read.
    std::string LinesToCarry(const std::string& path, KeySeparator separator,
                             const std::function<bool(const std::string& key)>& isKnown);
}
