#pragma once

#include <cstdint>
#include <vector>

namespace Zorva
{
    // The pipeline stage a shader file must provide.
    enum class ShaderStage
    {
        Vertex,
        Fragment,
    };

    // Reads a compiled SPIR-V program and checks what the driver would otherwise meet unchecked:
    // every instruction lies inside the file, and it has an entry point "main" for `stage` (so two
    // swapped files are told apart). A file that fails prints one line naming it and returns false.
    bool LoadShaderFile(const char* path, ShaderStage stage, std::vector<uint32_t>* pCode);

    // The structural check alone, on words already in memory; nullptr when the program is sound,
    // otherwise what is wrong, to follow the file's name.
    const char* CheckShaderCode(const std::vector<uint32_t>& code, ShaderStage stage);
}
