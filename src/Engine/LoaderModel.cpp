#include "Loader.h"

#include "Engine/Core/Assert.h"
#include "Engine/Graphics/GraphicsEngine.h"
#include "Engine/Graphics/Vertex.h"

#include <tiny_obj_loader.h>

#include <cstdio>
#include <iostream>
#include <vector>

namespace Zorva
{
    namespace
    {
        // One triangle of a loaded model, in drawing order.
        struct MeshTri
        {
            uint16_t indices[3];
        };
        static_assert(sizeof(MeshTri) == 6, "triangles are read as a flat index array");

        // Every face gets vertices of its own, so 16-bit indices limit a model to this many.
        constexpr size_t kMaxVertices = 65535;
    }

    bool Loader::LoadModel(const char* path, GraphicsEngine* engine, uint32_t* id)
    {
        std::string fullPath = m_dataPath + path;
        size_t slash = fullPath.find_last_of("/\\");
        std::string directory = slash == std::string::npos ? std::string() : fullPath.substr(0, slash);

        tinyobj::ObjReaderConfig config;
        config.triangulate = true;
        config.triangulation_method = "simple";
        config.vertex_color = true;
        config.mtl_search_path = directory;

        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(fullPath, config))
        {
            if (!reader.Error().empty())
                std::cerr << "TinyObjReader: " << reader.Error();
            return false;
        }
        if (!reader.Warning().empty())
            std::cout << "TinyObjReader: " << reader.Warning();

        const tinyobj::attrib_t& attrib = reader.GetAttrib();
        const std::vector<tinyobj::shape_t>& shapes = reader.GetShapes();
        const std::vector<tinyobj::material_t>& materials = reader.GetMaterials();

        size_t faceCount = 0;
        for (const tinyobj::shape_t& shape : shapes)
            faceCount += shape.mesh.num_face_vertices.size();
        if (faceCount == 0)
        {
            std::cerr << "Model " << fullPath << " has no faces\n";
            return false;
        }
        if (faceCount * 3 > kMaxVertices)
        {
            std::cerr << "Model " << fullPath << " needs " << faceCount * 3 << " vertices; 16-bit indices allow at most "
                      << kMaxVertices << "\n";
            return false;
        }

        const size_t positionCount = attrib.vertices.size() / 3;
        const size_t normalCount = attrib.normals.size() / 3;
        std::vector<Vertex> vertices;
        std::vector<MeshTri> triangles;
        vertices.reserve(faceCount * 3);
        triangles.reserve(faceCount);
        for (const tinyobj::shape_t& shape : shapes)
        {
            size_t indexOffset = 0;
            for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f)
            {
                size_t fv = shape.mesh.num_face_vertices[f];
                ZORVA_ASSERT(fv == 3);
                if (fv != 3)
                {
                    indexOffset += fv;
                    continue;
                }

                // Faces without a material (none named, or its file missing) stay white.
                glm::vec3 color(1.0f, 1.0f, 1.0f);
                int materialId = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
                if (materialId >= 0 && static_cast<size_t>(materialId) < materials.size())
                {
                    const tinyobj::real_t* diffuse = materials[materialId].diffuse;
                    color = glm::vec3(diffuse[0], diffuse[1], diffuse[2]);
                }

                uint16_t first = static_cast<uint16_t>(vertices.size());
                for (size_t v = 0; v < 3; ++v)
                {
                    const tinyobj::index_t& index = shape.mesh.indices[indexOffset + v];
                    if (index.vertex_index < 0 || static_cast<size_t>(index.vertex_index) >= positionCount ||
                        static_cast<size_t>(index.normal_index + 1) > normalCount)
                    {
                        std::cerr << "Model " << fullPath << " refers to a vertex or normal it does not have\n";
                        return false;
                    }
                    const tinyobj::real_t* p = &attrib.vertices[3 * size_t(index.vertex_index)];
                    glm::vec3 normal(0.0f);
                    if (index.normal_index >= 0)
                    {
                        const tinyobj::real_t* n = &attrib.normals[3 * size_t(index.normal_index)];
                        normal = glm::vec3(n[0], n[1], n[2]);
                    }
                    vertices.emplace_back(glm::vec3(p[0], p[1], p[2]), normal, color);
                }
                // The file winds outside faces counter-clockwise; the device's front faces are
                // clockwise, so the second and third corners swap.
                triangles.push_back({{first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 1)}});
                indexOffset += fv;
            }
        }

        *id = engine->CreateMesh(vertices.data(), static_cast<uint32_t>(vertices.size()),
                                 &triangles[0].indices[0], static_cast<uint32_t>(triangles.size() * 3));
        return true;
    }
}
