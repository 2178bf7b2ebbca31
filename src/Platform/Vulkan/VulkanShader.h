#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorva
{
    // The pipeline stage a shader file must provide.
    enum class ShaderStage
    {
        Vertex,
        Fragment,
    };

    // Reads a compiled SPIR-V program (a regular file of at most MaxShaderFileBytes) and checks what
    // the driver would otherwise meet unchecked: the SPIR-V validator of SPIRV-Tools must accept it,
    // and it must have an entry point "main" for `stage` (so two swapped files are told apart). A
    // file that fails prints one line naming it and returns false.
    bool LoadShaderFile(const char* path, ShaderStage stage, std::vector<uint32_t>* pCode);

    // The checks alone, on words already in memory; empty when the program is sound, otherwise
    // what is wrong, to follow the file's name.
    std::string CheckShaderCode(const std::vector<uint32_t>& code, ShaderStage stage);
}
