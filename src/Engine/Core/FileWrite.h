#pragma once

#include <string>
#include <string_view>

namespace Zorva
{
    enum class FileWrite
    {
        Written,
        NoFolder, // its folder is missing and cannot be made
        Full,     // no room: the disk, a quota or the process's file-size limit
        Failed,   // refused otherwise (permissions, a read-only disk, ...)
    };

    // Writes `bytes` to `path` so that a reader, a crash or a kill at any moment finds the old file
    // or the new one, whole: into a temporary file beside it ("<name>.XXXXXX"), synced to the disk,
    // then renamed over it. Makes missing folders. Temporary files of an earlier write that was
    // killed before its rename are removed once a minute old (a second game may be writing).
    // On failure nothing is left behind and `pWhy` gets the system's reason.
    FileWrite WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* pWhy = nullptr);

    // Says that saving a kind of file fails, once, and once more when it works again, however
    // often it is tried: a full disk must not fill the console while the game goes on.
    class WriteReport
    {
    public:
        // tag: the console line's subject ("Saved match", "Settings").
        explicit WriteReport(const char* tag) : m_tag(tag) {}
        // After each attempt; true when this attempt's line was printed.
        bool Attempted(const std::string& path, FileWrite result, const std::string& why);
        bool IsFailing() const { return m_failing; }

    private:
        const char* m_tag;
        bool m_failing = false;
    };
}
