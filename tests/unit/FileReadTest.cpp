// ReadFileLimited: the one way the engine, the game and the tools read a file a player can replace.
// Regular files within the cap are read whole; anything else is refused at once, unread.

#include "Engine/Core/FileRead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Zorva;
namespace fs = std::filesystem;

namespace
{
    // One kind of thing at a path: what make puts there, the byte cap passed in, and the expected
    // outcome.
    struct FileCase
    {
        const char* name;
        std::function<void(const std::string& path)> make; // makes what lies at `path`
        size_t cap;
        FileRead result;
        const char* why; // in the refusal, or the contents read
    };

    // gtest prints a parameter through this, so a failure shows the case name and not raw bytes.
    void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

    // Binary mode writes the text byte for byte, so the size compared with the cap is exact.
    void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    class FileReadTest : public testing::TestWithParam<FileCase>
    {
    protected:
        void SetUp() override
        {
            // The process id keeps parallel runs of this program out of each other's folders.
            m_folder = testing::TempDir() + "zorva-fileread-" + std::to_string(::getpid());
            fs::remove_all(m_folder);
            fs::create_directories(m_folder);
        }
        void TearDown() override { fs::remove_all(m_folder); }

        std::string m_folder;
    };

    TEST_P(FileReadTest, ReadsRegularFilesWithinTheCapAndRefusesTheRestUnread)
    {
        const FileCase& c = GetParam();
        const std::string path = m_folder + "/f";
        // For the Missing case make creates nothing.
        c.make(path);
        // The output starts as a marker, so any write to it during a refusal is caught.
        std::string out = "untouched";
        std::string why;
        // The timer catches a read that blocks, as opening a pipe with no writer can, or one that
        // keeps streaming from a device.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadFileLimited(path, c.cap, out, why), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "nothing blocks or reads a lot";
        if (c.result == FileRead::Read)
            EXPECT_EQ(out, c.why);
        else
            EXPECT_EQ(out, "untouched") << "a refusal leaves the output alone";
        if (c.result == FileRead::Refused)
        {
            // rfind at position 0 checks that the reason starts with the expected words; whatever
            // follows them is not checked.
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
            // The reason has to fit on one line.
            EXPECT_EQ(why.find('\n'), std::string::npos);
        }
    }

    // Each case is named by its name field, and gtest accepts only letters, digits and underscores
    // in those names.
    INSTANTIATE_TEST_SUITE_P(
        Kinds, FileReadTest,
        testing::Values(
            FileCase{"Regular", [](const std::string& p) { WriteText(p, "abc\n"); }, 100, FileRead::Read, "abc\n"},
            FileCase{"Empty", [](const std::string& p) { WriteText(p, ""); }, 100, FileRead::Read, ""},
            FileCase{"ExactlyTheCap", [](const std::string& p) { WriteText(p, "12345"); }, 5, FileRead::Read, "12345"},
            FileCase{"OneByteOverTheCap", [](const std::string& p) { WriteText(p, "123456"); }, 5, FileRead::Refused,
                     "is larger than the 5 bytes"},
            // Sparse: a gigabyte that costs no disk, refused by its size alone.
            FileCase{"AGigabyte",
                     [](const std::string& p) {
                         WriteText(p, "x");
                         // Growing a one-byte file to 1 GiB leaves a hole that costs no disk, so
                         // the refusal must come from the size check before any read; the cap here
                         // is 8 MiB.
                         fs::resize_file(p, size_t(1) << 30);
                     },
                     8u << 20, FileRead::Refused, "is larger than the 8 MB"},
            FileCase{"Missing", [](const std::string&) {}, 100, FileRead::Missing, ""},
            FileCase{"DanglingLink", [](const std::string& p) { fs::create_symlink(p + ".gone", p); }, 100,
                     FileRead::Missing, ""},
            FileCase{"LinkToARegularFile",
                     [](const std::string& p) {
                         WriteText(p + ".real", "real");
                         // The link is followed: the target's kind and size decide the outcome.
                         fs::create_symlink(p + ".real", p);
                     },
                     100, FileRead::Read, "real"},
            FileCase{"Folder", [](const std::string& p) { fs::create_directories(p); }, 100, FileRead::Refused,
                     "is a folder"},
            FileCase{"Fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 100,
                     FileRead::Refused, "is a pipe"},
            FileCase{"LinkToDevZero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, 100,
                     FileRead::Refused, "is a device"},
            FileCase{"LinkToAFolder", [](const std::string& p) { fs::create_directory_symlink("/", p); }, 100,
                     FileRead::Refused, "is a folder"},
            FileCase{"Socket",
                     [](const std::string& p) {
                         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                         sockaddr_un address{};
                         address.sun_family = AF_UNIX;
                         // sun_path must hold the path plus its terminating zero, which the zeroed
                         // address supplies.
                         ASSERT_LT(p.size(), sizeof(address.sun_path));
                         p.copy(address.sun_path, p.size());
                         // bind leaves a socket node at the path, and closing the descriptor does
                         // not remove it.
                         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
                         ::close(fd);
                     },
                     100, FileRead::Refused, "cannot be read"}),
        [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

    // ProbeRegularFile sorts a path into the same outcomes and reasons as ReadFileLimited, and
    // takes no cap.
    TEST(ProbeRegularFile, SaysWhatReadFileLimitedWouldOfTheKind)
    {
        std::string why;
        EXPECT_EQ(ProbeRegularFile("/dev/zero", why), FileRead::Refused);
        EXPECT_EQ(why, "is a device, not a file");
        EXPECT_EQ(ProbeRegularFile("/", why), FileRead::Refused);
        EXPECT_EQ(why, "is a folder, not a file");
        EXPECT_EQ(ProbeRegularFile("/nonexistent/file", why), FileRead::Missing);
        // The test's own source file, named by __FILE__, stands in as a regular file.
        EXPECT_EQ(ProbeRegularFile(__FILE__, why), FileRead::Read);
    }
}
