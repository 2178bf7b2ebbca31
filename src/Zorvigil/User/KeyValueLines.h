#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Zorva
{
    enum class FileLoad
    {
        Loaded,
        Missing,    // no file yet: the defaults, nothing to report
        Partly,     // some lines damaged: each of those has its default, every other line is read;
                    // `error` names each damaged line, one per line
        Damaged,    // not a file that can be read (a folder, a device, too large): the defaults,
                    // `error` says why in one line
    };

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

    // A settings or records file as its reader goes through it: the lines, and the report of
    // those the reader found damaged.
    class KeyValueFile
    {
    public:
        // Loaded with the lines read; Missing, or Damaged with `error`, when there is nothing to read.
        FileLoad Read(const std::string& path, KeySeparator separator, std::string* error);
        const std::vector<KeyValueLine>& Lines() const { return m_lines; }

        void Damaged(const KeyValueLine& line);
        // Loaded when no line was damaged, else Partly with the damaged lines in `error`.
        FileLoad Result(std::string* error) const;

    private:
        std::string m_path;
        std::vector<KeyValueLine> m_lines;
        std::string m_report;
        int m_damaged = 0;
    };

    // The lines of the file now at `path` that a rewrite must keep: those with keys this version
    // does not know (a newer version's), under their [section] lines. Each ends in a line break.
    // Empty when there is no such file or it cannot be read.
    std::string LinesToCarry(const std::string& path, KeySeparator separator,
                             const std::function<bool(const std::string& key)>& isKnown);
}
