/*
 * Loads a model through ReadObj and uploads the result to the graphics engine as a single mesh.
 */
#include "Loader.h"

#include "Engine/Graphics/GraphicsEngine.h"
#include "ObjReader.h"

namespace Zorva
{
    bool Loader::LoadModel(const char* path, GraphicsEngine* engine, uint32_t* id)
    {
        ObjMesh mesh;
        // ReadObj has already logged the reason, and *id stays unchanged.
        if (!ReadObj(m_dataPath + path, &mesh))
            return false;
        *id = engine->CreateMesh(mesh.vertices.data(), static_cast<uint32_t>(mesh.vertices.size()),
                                 mesh.indices.data(), static_cast<uint32_t>(mesh.indices.size()));
        return true;
    }
}
