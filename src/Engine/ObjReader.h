#pragma once

#include "Engine/Graphics/Vertex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zorva
{
    // A model as the device draws it: three vertices of its own per triangle, indices wound clockwise.
    struct ObjMesh
    {
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
    };

    // Every face gets vertices of its own, so 16-bit indices limit a model to this many.
    constexpr size_t MaxObjVertices = 65535;

    // Reads an OBJ file and the MTL files beside it. Faces take their material's diffuse colour
    // (white without one). The loader and the model previewer both read models through this, so the
    // previewer shows what the game draws. False with one line on stderr when the file cannot be read,
    // has no faces, needs more than MaxObjVertices vertices or refers to a vertex or normal it
    // does not have; *pMesh is then unchanged.
    bool ReadObj(const std::string& path, ObjMesh* pMesh);
}
