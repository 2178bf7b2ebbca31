#include "VulkanShader.h"
#include "Engine/Core/Log.h"

#include <cstdio>
#include <cstring>

namespace Zorva
{
    namespace
    {
        constexpr uint32_t kSpirvMagic = 0x07230203;
        constexpr uint32_t kHeaderWords = 5;
        constexpr uint32_t kOpEntryPoint = 15;
        constexpr uint32_t kExecutionModelVertex = 0;
        constexpr uint32_t kExecutionModelFragment = 4;

        // The literal string that starts at `first`: "main" and its terminating zero, padded.
        bool NamesMain(const uint32_t* first, uint32_t words)
        {
            const char name[8] = {'m', 'a', 'i', 'n', 0, 0, 0, 0};
            return words >= 2 && std::memcmp(first, name, 5) == 0;
        }
    }

    const char* CheckShaderCode(const std::vector<uint32_t>& code, ShaderStage stage)
    {
        if (code.size() < kHeaderWords || code[0] != kSpirvMagic)
            return "is not a SPIR-V program";
        const uint32_t wantedModel = stage == ShaderStage::Vertex ? kExecutionModelVertex : kExecutionModelFragment;
        bool hasEntryPoint = false;
        size_t at = kHeaderWords;
        while (at < code.size())
        {
            uint32_t wordCount = code[at] >> 16;
            uint32_t opcode = code[at] & 0xFFFFu;
            if (wordCount == 0 || wordCount > code.size() - at)
                return "is damaged (an instruction runs past the end of the file)";
            // OpEntryPoint: execution model, function id, name, interface ids.
            if (opcode == kOpEntryPoint && wordCount >= 4 && code[at + 1] == wantedModel &&
                NamesMain(&code[at + 3], wordCount - 3))
                hasEntryPoint = true;
            at += wordCount;
        }
        if (!hasEntryPoint)
            return stage == ShaderStage::Vertex ? "has no vertex entry point \"main\""
                                                : "has no fragment entry point \"main\"";
        return nullptr;
    }

    bool LoadShaderFile(const char* path, ShaderStage stage, std::vector<uint32_t>* pCode)
    {
        std::FILE* file = std::fopen(path, "rb");
        if (!file)
        {
            Log("Shader", "cannot read %s", path);
            return false;
        }
        std::vector<uint32_t> code;
        uint32_t word = 0;
        size_t bytes = 0;
        size_t read = 0;
        while ((read = std::fread(&word, 1, sizeof(word), file)) == sizeof(word))
        {
            code.push_back(word);
            bytes += read;
        }
        bytes += read;
        bool failed = std::ferror(file) != 0;
        std::fclose(file);

        if (failed || bytes == 0)
        {
            Log("Shader", "cannot read %s", path);
            return false;
        }
        // SPIR-V is a whole number of 32-bit words after a five-word header.
        if (bytes % 4 != 0)
        {
            Log("Shader", "%s is not a SPIR-V program", path);
            return false;
        }
        if (const char* problem = CheckShaderCode(code, stage))
        {
            Log("Shader", "%s %s", path, problem);
            return false;
        }
        *pCode = std::move(code);
        return true;
    }
}
