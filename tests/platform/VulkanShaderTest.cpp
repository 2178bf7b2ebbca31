// The shader files' checks before any pipeline is made: the game's own shaders pass; anything the
// driver or its validation layer could trip over, and any file that is not a file, is refused in
// one line naming it. Runs on the compiled shaders, with no window or GPU.

#include "Engine/Core/FileRead.h"
#include "Platform/Vulkan/VulkanShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Zorva;
namespace fs = std::filesystem;

namespace
{
    // Both paths are fixed at build time by ZORVA_SHADER_DIR; VertexPath is also the source every
    // damage case starts from, so the cases edit a real compiled program.
    const std::string VertexPath = std::string(ZORVA_SHADER_DIR) + "/Scene.vert.spv";
    const std::string FragmentPath = std::string(ZORVA_SHADER_DIR) + "/Scene.frag.spv";

    // Reads the whole file and keeps only whole 32-bit words: a 10-byte file gives two words and
    // its last two bytes are dropped; a missing file gives an empty vector.
    std::vector<uint32_t> Words(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    // Where each instruction starts, after the five-word header.
    std::vector<size_t> InstructionStarts(const std::vector<uint32_t>& code)
    {
        std::vector<size_t> starts;
        // In SPIR-V the upper 16 bits of an instruction's first word are its length in words, so
        // the walk jumps by that; a first word whose upper half is 4 moves the walk four words on.
        // The five header words are skipped because they are not instructions.
        for (size_t at = 5; at < code.size(); at += code[at] >> 16)
            starts.push_back(at);
        return starts;
    }

    // Compared with the low 16 bits of an instruction's first word, which hold the opcode, to find
    // where the first function begins.
    constexpr uint32_t OpFunction = 54;

    class ShaderFileTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The process id keeps parallel test processes out of each other's folder; removing
            // first clears anything a crashed earlier run left there.
            m_folder = testing::TempDir() + "zorva-shader-" + std::to_string(::getpid());
            fs::remove_all(m_folder);
            fs::create_directories(m_folder);
        }
        void TearDown() override { fs::remove_all(m_folder); }

        // Loads `path` as `stage`: whether it passed and what it printed.
        static bool Load(const std::string& path, ShaderStage stage, std::string* output)
        {
            // A known three-word value, so a refused load can be checked to have left the caller's
            // code untouched.
            std::vector<uint32_t> code = {1, 2, 3};
            // Standard output is captured around the one call, so `output` holds exactly the
            // loader's lines for the one-line checks.
            testing::internal::CaptureStdout();
            const bool loaded = LoadShaderFile(path.c_str(), stage, &code);
            *output = testing::internal::GetCapturedStdout();
            if (!loaded)
            {
                EXPECT_EQ(code, (std::vector<uint32_t>{1, 2, 3})) << "a refused file leaves the code alone";
            }
            return loaded;
        }

        // Always overwrites the same Scene.vert.spv in the temporary folder; byteCount can cut the
        // file below whole words, e.g. two bytes fewer leaves half a word at the end, while npos
        // writes every word.
        std::string WriteWords(const std::vector<uint32_t>& words, size_t byteCount = std::string::npos) const
        {
            const std::string path = m_folder + "/Scene.vert.spv";
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(words.data()),
                       static_cast<std::streamsize>(std::min(byteCount, words.size() * 4)));
            return path;
        }

        std::string m_folder;
    };

    TEST_F(ShaderFileTest, TheGamesOwnShadersPass)
    {
        std::string output;
        // The second Load overwrites `output`, so the empty check below covers only the fragment
        // shader; the vertex shader's output is shown only if it fails.
        EXPECT_TRUE(Load(VertexPath, ShaderStage::Vertex, &output)) << output;
        EXPECT_TRUE(Load(FragmentPath, ShaderStage::Fragment, &output)) << output;
        EXPECT_EQ(output, "");
    }

    TEST_F(ShaderFileTest, AProgramCutAtAnyInstructionBoundaryIsRefused)
    {
        for (const std::string& source : {VertexPath, FragmentPath})
        {
            const std::vector<uint32_t> whole = Words(source);
            const ShaderStage stage = source == VertexPath ? ShaderStage::Vertex : ShaderStage::Fragment;
            bool inFunction = false;
            int cuts = 0;
            for (size_t at : InstructionStarts(whole))
            {
                // Stays true once the walk has reached the first OpFunction, so every later cut
                // leaves a function without its end.
                inFunction = inFunction || (whole[at] & 0xFFFFu) == OpFunction;
                // Keeps the words before `at`, so each cut holds only whole instructions; the
                // first cut is the bare five-word header.
                const std::vector<uint32_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at));
                const std::string problem = CheckShaderCode(cut, stage);
                EXPECT_FALSE(problem.empty()) << source << " cut before word " << at;
                // Whole instructions, but a function without its end: the case the old walk let through.
                if (inFunction)
                {
                    EXPECT_EQ(problem.rfind("is damaged (", 0), 0u) << source << " cut before word " << at << ": " << problem;
                }
                ++cuts;
            }
            // Each start is one cut, so more than 50 means the walk crossed over fifty
            // instructions.
            EXPECT_GT(cuts, 50) << "the shader is a real program";

            // And through the file, as the game reads it: one line naming the file.
            const size_t last = InstructionStarts(whole).back();
            // Cutting before the last instruction leaves a program of whole instructions whose
            // only fault is its unfinished end.
            const std::string path = WriteWords(std::vector<uint32_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(last)));
            std::string output;
            EXPECT_FALSE(Load(path, stage, &output));
            EXPECT_EQ(output.rfind("Shader: " + path + " is damaged (", 0), 0u) << output;
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        }
    }

    // Each case edits the vertex shader's words or its byte count, then names the stage to load it
    // as and the text expected right after "Shader: <path> ".
    struct DamageCase
    {
        const char* name;
        std::function<void(std::vector<uint32_t>& words, size_t& bytes)> damage; // on the vertex shader
        ShaderStage stage;
        const char* problem; // what follows the file's name
    };

    // Lets gtest show a case by its name in test output instead of its bytes.
    void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

    class ShaderDamageTest : public ShaderFileTest, public testing::WithParamInterface<DamageCase>
    {
    };

    TEST_P(ShaderDamageTest, IsRefusedInOneLineNamingTheFile)
    {
        std::vector<uint32_t> words = Words(VertexPath);
        // The damage may change only this byte count, leaving the words as read.
        size_t bytes = words.size() * 4;
        GetParam().damage(words, bytes);
        const std::string path = WriteWords(words, bytes);
        std::string output;
        EXPECT_FALSE(Load(path, GetParam().stage, &output));
        EXPECT_EQ(output.rfind("Shader: " + path + " " + GetParam().problem, 0), 0u) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }

    INSTANTIATE_TEST_SUITE_P(
        Programs, ShaderDamageTest,
        testing::Values(
            DamageCase{"Whole", [](std::vector<uint32_t>&, size_t&) {}, ShaderStage::Fragment,
                       "has no fragment entry point \"main\""},
            DamageCase{"CutInsideAnInstruction",
                       [](std::vector<uint32_t>& w, size_t& bytes) {
                           // Finds the first instruction in the second half that is longer than
                           // two words and keeps its first word and one more, so the file ends
                           // inside it; if none matches, the file stays whole.
                           const std::vector<size_t> starts = InstructionStarts(w);
                           for (size_t at : starts)
                               if ((w[at] >> 16) > 2 && at > w.size() / 2)
                               {
                                   bytes = (at + 1) * 4;
                                   return;
                               }
                       },
                       ShaderStage::Vertex, "is damaged ("},
            DamageCase{"NotWholeWords", [](std::vector<uint32_t>&, size_t& bytes) { bytes -= 2; }, ShaderStage::Vertex,
                       "is not a SPIR-V program"},
            DamageCase{"NoMagic", [](std::vector<uint32_t>& w, size_t&) { w[0] = 0x12345678; }, ShaderStage::Vertex,
                       "is not a SPIR-V program"},
            DamageCase{"OnlyTheHeader", [](std::vector<uint32_t>&, size_t& bytes) { bytes = 20; }, ShaderStage::Vertex,
                       "is damaged ("},
            // Whole, well-formed instructions, but an opcode no driver knows.
            DamageCase{"UnknownInstruction",
                       [](std::vector<uint32_t>& w, size_t&) {
                           for (size_t at : InstructionStarts(w))
                               if ((w[at] & 0xFFFFu) == OpFunction)
                               {
                                   const size_t next = at + (w[at] >> 16);
                                   // Only the opcode is replaced; the length is kept so the walk
                                   // still lines up with every later instruction.
                                   w[next] = (w[next] & 0xFFFF0000u) | 0x7FFFu;
                                   return;
                               }
                       },
                       ShaderStage::Vertex, "is damaged ("},
            DamageCase{"AnIdOutOfBounds",
                       [](std::vector<uint32_t>& w, size_t&) {
                           for (size_t at : InstructionStarts(w))
                               if ((w[at] & 0xFFFFu) == OpFunction)
                               {
                                   // w[3] is the header's id bound, so the value lies a hundred
                                   // past the largest id the program may use.
                                   w[at + 4] = w[3] + 100; // the function type, past the id bound
                                   return;
                               }
                       },
                       ShaderStage::Vertex, "is damaged ("},
            DamageCase{"GarbageAfterTheHeader",
                       [](std::vector<uint32_t>& w, size_t&) {
                           // A fixed seed gives the same garbage on every run; each word after the
                           // header is replaced, so the lengths the walk reads there are
                           // arbitrary.
                           uint32_t state = 12345;
                           for (size_t i = 5; i < w.size(); ++i)
                               w[i] = state = state * 1664525u + 1013904223u;
                       },
                       ShaderStage::Vertex, "is damaged ("}),
        [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

    // Not files: each is refused by its kind or size, at once, without being read.
    TEST_F(ShaderFileTest, AFileThatIsNotAShaderFileIsRefusedUnread)
    {
        const std::string path = m_folder + "/Scene.vert.spv";
        // Each case makes the path something other than a regular file of a usable size and gives
        // the text expected after "it ".
        const std::vector<std::pair<std::function<void()>, const char*>> cases = {
            {[&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "is a pipe"},
            {[&] { fs::create_directories(path); }, "is a folder"},
            {[&] { fs::create_symlink("/dev/zero", path); }, "is a device"},
            {[&] {
                 // The copy holds a real shader, so only its size can be the reason it is refused.
                 fs::copy_file(VertexPath, path);
                 fs::resize_file(path, size_t(1) << 30); // sparse: a gigabyte that costs no disk
             },
             "is larger than the 8 MB"},
        };
        for (const auto& [make, why] : cases)
        {
            // Clears whatever the previous case left, a pipe, folder or link, so each make()
            // starts from an empty path.
            fs::remove_all(path);
            make();
            std::string output;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(Load(path, ShaderStage::Vertex, &output));
            // A pipe with no writer or /dev/zero would stall any read, and a gigabyte takes long
            // to read, so finishing within two seconds shows the file was refused before reading.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << why;
            EXPECT_EQ(output.rfind("Shader: cannot read " + path + ": it " + why, 0), 0u) << output;
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        }
        fs::remove_all(path);
        std::string output;
        // With nothing at the path the line carries no reason after the name.
        EXPECT_FALSE(Load(path, ShaderStage::Vertex, &output));
        EXPECT_EQ(output, "Shader: cannot read " + path + "\n") << "the documented line for a missing file";
    }
}
