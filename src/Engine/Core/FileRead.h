#pragma once

#include <cstddef>
#include <string>

namespace Zorva
{
    enum class FileRead
    {
        Read,
        Missing, // nothing at that name (a dangling link counts as nothing)
        Refused, // not a regular file, larger than allowed, or unreadable: `why` says which
    };

    // Reads a whole regular file of at most `maxBytes` into `out`. Every file a player can replace
    // goes through here: a FIFO, a folder or a device (/dev/zero), also behind a symbolic link, is
    // refused without blocking or reading it, and a file over the cap is refused by its size before
    // any byte is read. `why` gets a short phrase to follow the file's name ("is a folder", ...);
    // `out` is left alone unless the whole file was read.
    FileRead ReadFileLimited(const std::string& path, size_t maxBytes, std::string& out, std::string& why);

    // The same checks without reading: Read when `path` is a regular file this process can open.
    FileRead ProbeRegularFile(const std::string& path, std::string& why);

    // Caps for each kind of file the game reads, far above any file it ships.
    constexpr size_t MaxModelFileBytes = 32u << 20;   // OBJ text: 65535 corners need a few MB at most
    constexpr size_t MaxMaterialFileBytes = 1u << 20; // MTL text
    constexpr size_t MaxShaderFileBytes = 8u << 20;   // SPIR-V: ours are a few kB
    constexpr size_t MaxUserFileBytes = 1u << 20;     // settings and records a player may edit
}
