/*
 * Parses the key-value files a player may edit, helps their readers report damage, and helps their
 * writers keep lines they do not know. ReadKeyValueLines turns text into numbered lines, each
 * holding a key, a value and its raw text. KeyValueFile wraps one read of a file: the reader calls
 * Read, walks Lines, calls Damaged for each bad line, and finally calls Result to get Loaded or
 * Partly. LinesToCarry runs the same parser on the file before a rewrite, so a writer can append
 * the lines whose keys it does not know.
 */
#include "KeyValueLines.h"

#include "Engine/Core/ConsoleText.h"
#include "Engine/Core/FileRead.h"
#include "UserSettings.h"

namespace Zorva
{
    namespace
    {
        // Damaged lines past this count are folded into one "and N more" line.
        constexpr int MostReportedLines = 8;

        std::string_view Trim(std::string_view text)
        {
            // Only spaces, tabs and carriage returns count as blank; any other whitespace stays in
            // the text.
            const size_t first = text.find_first_not_of(" \t\r");
            if (first == std::string_view::npos)
                return {};
            const size_t last = text.find_last_not_of(" \t\r");
            // A non-blank character exists at first, so last is found too and the length is at
            // least 1.
            return text.substr(first, last - first + 1);
        }

        // Letters, digits and a few marks: anything else (a space, a control byte, binary) is damage.
        bool IsKey(std::string_view key)
        {
            if (key.empty())
                return false;
            for (char c : key)
            {
                const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '_' || c == '-' || c == '.';
                if (!ok)
                    return false;
            }
            return true;
        }
    }

    std::vector<KeyValueLine> ReadKeyValueLines(std::string_view text, KeySeparator separator)
    {
        // Editors on some systems start a UTF-8 file with its byte-order mark.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);

        std::vector<KeyValueLine> lines;
        int number = 0;
        while (!text.empty())
        {
            // For a last line with no break, end is npos: substr takes the rest and remove_prefix
            // empties the text, which ends the loop.
            const size_t end = text.find('\n');
            std::string_view raw = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            // The count rises before blank and comment lines are skipped, so numbers match an
            // editor's numbering.
            ++number;
            // Every '\r' before the break is dropped, and raw is kept without them as well.
            while (!raw.empty() && raw.back() == '\r')
                raw.remove_suffix(1);
            // A '#' anywhere starts a comment, so no value can hold '#': "key v#x" gives the value
            // "v".
            const std::string_view content = Trim(raw.substr(0, raw.find('#')));
            if (content.empty())
                continue;

            KeyValueLine line;
            line.number = number;
            line.raw = std::string(raw);
            // Any bracketed line is a section marker, whatever it holds, and it carries no key.
            if (content.front() == '[' && content.back() == ']')
            {
                line.section = true;
                lines.push_back(std::move(line));
                continue;
            }
            std::string_view key;
            std::string_view value;
            // With Equals, a line that has no '=' keeps an empty key, and its reader will treat it
            // as damaged.
            if (separator == KeySeparator::Equals)
            {
                const size_t equals = content.find('=');
                if (equals != std::string_view::npos)
                {
                    key = Trim(content.substr(0, equals));
                    value = Trim(content.substr(equals + 1));
                }
            }
            else
            {
                // With Blank, the key is the first word: "endless_best_wave 3 14" gives the key
                // "endless_best_wave" and the value "3 14".
                const size_t blank = content.find_first_of(" \t");
                key = content.substr(0, blank);
                value = blank == std::string_view::npos ? std::string_view() : Trim(content.substr(blank));
            }
            // A line whose key fails IsKey is still pushed, with an empty key, so its reader can
            // report it by number.
            if (IsKey(key))
            {
                line.key = std::string(key);
                line.value = std::string(value);
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }

    namespace
    {
        // "<path>: line N (key) is damaged", one line, for the player to find and mend it.
        std::string DamagedLineText(const std::string& path, const KeyValueLine& line)
        {
            std::string text = path + ": line " + std::to_string(line.number);
            // The key is named only when the line had a readable one; a line the parser rejected
            // is named by its number alone.
            if (!line.key.empty())
                text += " (" + ConsoleQuote(line.key) + ")";
            return text + " is damaged";
        }

        // Past a few damaged lines, the report ends in one count instead, so a binary file cannot
        // flood the console.
        void AddLineProblem(std::string* report, int* count, const std::string& problem)
        {
            // With 8 lines already reported, the 9th adds "and 1 more damaged line". The 10th
            // erases that last line and writes "and 2 more damaged lines", so the report never
            // grows past nine lines.
            ++*count;
            if (*count <= MostReportedLines)
            {
                *report += (report->empty() ? "" : "\n") + problem;
                return;
            }
            if (*count > MostReportedLines + 1)
                report->erase(report->rfind('\n')); // the count so far, replaced below
            const int more = *count - MostReportedLines;
            *report += "\nand " + std::to_string(more) + (more == 1 ? " more damaged line" : " more damaged lines");
        }
    }

    FileLoad KeyValueFile::Read(const std::string& path, KeySeparator separator, std::string* error)
    {
        *this = KeyValueFile();
        // The path is kept for the damaged-line reports built later.
        m_path = path;
        std::string text;
        const FileLoad read = ReadWholeFile(path, &text, error);
        // Lines are parsed only after a full read; otherwise m_lines stays empty.
        if (read == FileLoad::Loaded)
            m_lines = ReadKeyValueLines(text, separator);
        return read;
    }

    void KeyValueFile::Damaged(const KeyValueLine& line)
    {
        AddLineProblem(&m_report, &m_damaged, DamagedLineText(m_path, line));
    }

    FileLoad KeyValueFile::Result(std::string* error) const
    {
        // On Loaded, `error` is left untouched.
        if (m_damaged == 0)
            return FileLoad::Loaded;
        *error = m_report;
        return FileLoad::Partly;
    }

    std::string LinesToCarry(const std::string& path, KeySeparator separator,
                             const std::function<bool(const std::string& key)>& isKnown)
    {
        std::string text;
        std::string why;
        // A missing or unreadable file carries nothing, so the rewrite holds only the writer's own
        // lines.
        if (ReadFileLimited(path, MaxUserFileBytes, text, why) != FileRead::Read)
            return "";
        std::string carried;
        std::string pendingSection; // written only when a carried line follows it
        for (const KeyValueLine& line : ReadKeyValueLines(text, separator))
        {
            // A section line waits until a carried line follows it, and a later section replaces
            // it. Sections with nothing carried under them are therefore dropped, and so are
            // keyless damaged lines.
            if (line.section)
                pendingSection = line.raw + "\n";
            else if (!line.key.empty() && !isKnown(line.key))
            {
                // The raw text is written exactly as it was read, including any trailing comment.
                carried += pendingSection + line.raw + "\n";
                pendingSection.clear();
            }
        }
        return carried;
    }
}
