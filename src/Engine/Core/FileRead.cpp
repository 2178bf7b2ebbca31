/*
 * Reads or probes files through one opening step. The file is opened read-only and non-blocking,
 * and its type is taken with fstat on that open descriptor; anything but a regular file is closed
 * and refused with a phrase from KindOf. ProbeRegularFile stops there. ReadFileLimited also
 * refuses by size, then reads into a buffer it grows up to one byte past the cap, so growth during
 * the read is caught. Failures set `why` and leave `out` untouched.
 */
#include "FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace Zorva
{
    namespace
    {
        const char* KindOf(mode_t mode)
        {
            if (S_ISDIR(mode))
                return "is a folder, not a file";
            if (S_ISFIFO(mode))
                return "is a pipe, not a file";
            if (S_ISCHR(mode) || S_ISBLK(mode))
                return "is a device, not a file";
            if (S_ISSOCK(mode))
                return "is a socket, not a file";
            return "is not a regular file";
        }

        std::string SizeText(size_t bytes)
        {
            // Picks the largest whole unit: 1u << 20 gives "1 MB", 2048 gives "2 kB", 1536 gives
            // "1536 bytes".
            if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
                return std::to_string(bytes >> 20) + " MB";
            if (bytes >= 1024 && bytes % 1024 == 0)
                return std::to_string(bytes >> 10) + " kB";
            return std::to_string(bytes) + " bytes";
        }
    }

    namespace
    {
        // Opens `path` for reading if it is a regular file; -1 otherwise, with the result to give.
        int OpenRegular(const std::string& path, struct stat* pInfo, FileRead* pResult, std::string& why)
        {
            // Non-blocking, so opening a FIFO with no writer returns at once instead of waiting for
            // one; the type check refuses it before any read.
            const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            // A dangling link also fails with ENOENT here, so it is reported as Missing; any other
            // error is Refused.
            if (fd < 0)
            {
                *pResult = errno == ENOENT ? FileRead::Missing : FileRead::Refused;
                why = std::string("cannot be read (") + std::strerror(errno) + ")";
                return -1;
            }
            *pResult = FileRead::Refused;
            // Checking the descriptor rather than the path tests the very file that was opened,
            // after any symbolic link.
            if (::fstat(fd, pInfo) != 0)
                why = std::string("cannot be read (") + std::strerror(errno) + ")";
            else if (!S_ISREG(pInfo->st_mode))
                why = KindOf(pInfo->st_mode);
            else
                return fd;
            ::close(fd);
            return -1;
        }
    }

    FileRead ProbeRegularFile(const std::string& path, std::string& why)
    {
        struct stat info;
        FileRead result = FileRead::Read;
        const int fd = OpenRegular(path, &info, &result, why);
        if (fd < 0)
            return result;
        ::close(fd);
        return FileRead::Read;
    }

    FileRead ReadFileLimited(const std::string& path, size_t maxBytes, std::string& out, std::string& why)
    {
        struct stat info;
        FileRead result = FileRead::Read;
        const int fd = OpenRegular(path, &info, &result, why);
        if (fd < 0)
            return result;
        const std::string tooLarge = "is larger than the " + SizeText(maxBytes) + " such a file may be";
        // A negative size is refused with the same phrase as one over the cap.
        if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes)
        {
            why = tooLarge;
            ::close(fd);
            return FileRead::Refused;
        }

        // The file may grow while it is read: read to its end, but never past the cap.
        std::string bytes(static_cast<size_t>(info.st_size), '\0');
        size_t have = 0;
        for (;;)
        {
            if (have == bytes.size())
            {
                // The buffer only exceeds the cap once maxBytes + 1 bytes have been read, which
                // shows the file has outgrown it.
                if (bytes.size() > maxBytes)
                {
                    why = tooLarge;
                    ::close(fd);
                    return FileRead::Refused;
                }
                // Grows by 4096 bytes, but at most to one byte past the cap. With a 1 MB cap and a
                // 1000-byte file, 1000 becomes 5096. A file of exactly the cap reaches maxBytes +
                // 1, reads 0 and is accepted.
                bytes.resize(std::min(maxBytes + 1, bytes.size() + 4096));
            }
            const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                why = std::string("cannot be read (") + std::strerror(errno) + ")";
                ::close(fd);
                return FileRead::Refused;
            }
            if (got == 0)
                break;
            have += static_cast<size_t>(got);
        }
        ::close(fd);
        // Drops the unused tail of the last growth step.
        bytes.resize(have);
        out = std::move(bytes);
        return FileRead::Read;
    }
}
