/*
 * Loads a SPIR-V file as 32-bit words, printing one line and returning false when it is
 * unreadable, empty or malformed.
 */
#include "VulkanShader.h"

#include <cstdio>

namespace Zorva
{
    bool LoadShaderFile(const char* path, std::vector<uint32_t>* pCode)
    {
        // The SPIR-V magic number, compared in host byte order, so a byte-swapped file is refused.
        const uint32_t kSpirvMagic = 0x07230203;

        std::FILE* file = std::fopen(path, "rb");
        if (!file)
        {
            std::printf("Shader: cannot read %s\n", path);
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
        // Adds the partial tail: a 22-byte file gives five words and a byte count of 22, which
        // fails the multiple-of-four check.
        bytes += read;
        bool failed = std::ferror(file) != 0;
        std::fclose(file);

        if (failed || bytes == 0)
        {
            std::printf("Shader: cannot read %s\n", path);
            return false;
        }
        // SPIR-V is a whole number of 32-bit words after a five-word header.
        if (bytes % 4 != 0 || code.size() < 5 || code[0] != kSpirvMagic)
        {
            std::printf("Shader: %s is not a SPIR-V program\n", path);
            return false;
        }
        *pCode = std::move(code);
        return true;
    }
}
