#include "Loader.h"

#include <cstdio>

namespace Zorva
{
    // Placeholder until the OBJ loader lands.
    bool Loader::LoadModel(const char* path, GraphicsEngine*, uint32_t*)
    {
        std::fprintf(stderr, "TinyObjReader: cannot read %s%s\n", m_dataPath.c_str(), path);
        return false;
    }
}
