#include "VulkanShader.h"

#include "Engine/Core/FileRead.h"
#include "Engine/Core/Log.h"

#include <spirv-tools/libspirv.hpp>

#include <cstring>
#include <string>

namespace Zorva
{
    namespace
    {
        constexpr uint32_t SpirvMagic = 0x07230203;
        constexpr uint32_t HeaderWords = 5;
        constexpr uint32_t OpEntryPoint = 15;
        constexpr uint32_t ExecutionModelVertex = 0;
        constexpr uint32_t ExecutionModelFragment = 4;

        // The literal string that starts at `first`: "main" and its terminating zero, padded.
        bool NamesMain(const uint32_t* first, uint32_t words)
        {
            const char name[8] = {'m', 'a', 'i', 'n', 0, 0, 0, 0};
            return words >= 2 && std::memcmp(first, name, 5) == 0;
        }

        // The validator's first complaint, kept to one line for the console.
        std::string Validate(const std::vector<uint32_t>& code)
        {
            std::string problem;
            spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_2);
            tools.SetMessageConsumer(
                [&problem](spv_message_level_t level, const char*, const spv_position_t&, const char* message) {
                    if (problem.empty() && level <= SPV_MSG_ERROR && message != nullptr)
                        problem = message;
                });
            if (tools.Validate(code))
                return "";
            if (problem.empty())
                problem = "refused";
            problem = problem.substr(0, problem.find('\n'));
            while (!problem.empty() && (problem.back() == ' ' || problem.back() == '.'))
                problem.pop_back();
            return problem;
        }
    }

    std::string CheckShaderCode(const std::vector<uint32_t>& code, ShaderStage stage)
    {
        if (code.size() < HeaderWords || code[0] != SpirvMagic)
            return "is not a SPIR-V program";
        // The driver and its validation layer take the program on trust: whatever they could
        // trip over (a cut function, an unknown instruction, ids out of bounds) is refused here.
        const std::string problem = Validate(code);
        if (!problem.empty())
            return "is damaged (" + problem + ")";

        // The validator knows nothing of our two stages; two swapped files are told apart here.
        // Walking the instructions is safe now: each one is known to lie inside the program.
        const uint32_t wantedModel = stage == ShaderStage::Vertex ? ExecutionModelVertex : ExecutionModelFragment;
        for (size_t at = HeaderWords; at < code.size(); at += code[at] >> 16)
        {
            const uint32_t wordCount = code[at] >> 16;
            // OpEntryPoint: execution model, function id, name, interface ids.
            if ((code[at] & 0xFFFFu) == OpEntryPoint && wordCount >= 4 && code[at + 1] == wantedModel &&
                NamesMain(&code[at + 3], wordCount - 3))
                return "";
        }
        return stage == ShaderStage::Vertex ? "has no vertex entry point \"main\""
                                            : "has no fragment entry point \"main\"";
    }

    bool LoadShaderFile(const char* path, ShaderStage stage, std::vector<uint32_t>* pCode)
    {
        std::string bytes;
        std::string why;
        const FileRead read = ReadFileLimited(path, MaxShaderFileBytes, bytes, why);
        if (read != FileRead::Read)
        {
            // A missing file needs no reason; any other refusal says what the file is.
            const std::string reason = read == FileRead::Refused ? ": it " + why : "";
            Log("Shader", "cannot read %s%s", path, reason.c_str());
            return false;
        }
        if (bytes.empty())
        {
            Log("Shader", "cannot read %s", path);
            return false;
        }
        // SPIR-V is a whole number of 32-bit words after a five-word header.
        if (bytes.size() % 4 != 0)
        {
            Log("Shader", "%s is not a SPIR-V program", path);
            return false;
        }
        std::vector<uint32_t> code(bytes.size() / 4);
        std::memcpy(code.data(), bytes.data(), bytes.size());
        const std::string problem = CheckShaderCode(code, stage);
        if (!problem.empty())
        {
            Log("Shader", "%s %s", path, problem.c_str());
            return false;
        }
        *pCode = std::move(code);
        return true;
    }
}
