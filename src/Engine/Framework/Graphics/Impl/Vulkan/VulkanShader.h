#pragma once

#include <cstdint>
#include <vector>

namespace Zorva
{
    // Reads a compiled SPIR-V program. A file that is missing, unreadable or not SPIR-V prints
    // one line naming it and returns false.
    bool LoadShaderFile(const char* path, std::vector<uint32_t>* pCode);
}
