/*
 * Turns an OBJ file and its MTL files into an ObjMesh that the device can draw. ReadObj reads the
 * model with ReadFileLimited and hands those bytes to tinyobj, with MaterialFiles as the reader
 * for the material files. It then checks the face count and gives each triangle three vertices of
 * its own, coloured by the face's diffuse material, with the second and third corners swapped. The
 * mesh is built in a local and moved out only after every face has passed its checks.
 */
#include "ObjReader.h"

#include "Engine/Core/Assert.h"
#include "Engine/Core/ConsoleText.h"
#include "Engine/Core/FileRead.h"
#include "Engine/Core/Log.h"

#include <tiny_obj_loader.h>

#include <map>
#include <sstream>
#include <utility>

namespace Zorva
{
    namespace
    {
        // The library quotes the file in its messages, up to one per face.
        constexpr size_t MostQuotedLines = 8;

        // The library's own file reader opens any path with a stream: a FIFO or /dev/zero named by
        // "mtllib" would hang or fill memory. This one reads only regular files, with a cap.
        class MaterialFiles final : public tinyobj::MaterialReader
        {
        public:
            // The folder the OBJ was read from; material names are resolved against it.
            explicit MaterialFiles(std::string directory) : m_directory(std::move(directory)) {}

            bool operator()(const std::string& name, std::vector<tinyobj::material_t>* pMaterials,
                            std::map<std::string, int>* pMap, std::string* pWarning, std::string* pError) override
            {
                // An empty folder means the OBJ path had no slash, so the name is used as given;
                // "data/models" with "ship.mtl" gives "data/models/ship.mtl".
                const std::string path = m_directory.empty() ? name : m_directory + "/" + name;
                std::string text;
                std::string why;
                const FileRead read = ReadFileLimited(path, MaxMaterialFileBytes, text, why);
                if (read != FileRead::Read)
                {
                    // A missing material file leaves the faces white; the game still runs.
                    if (pWarning)
                        *pWarning += "Material file " + path +
                                     (read == FileRead::Missing ? std::string(" not found") : " " + why) + "\n";
                    // Only pWarning is written on this path; pError is left as it was.
                    return false;
                }
                std::istringstream stream(text);
                // Parsed from the in-memory copy; LoadMtl adds its own messages to pWarning and
                // pError, and its result is not checked.
                tinyobj::LoadMtl(pMap, pMaterials, &stream, pWarning, pError);
                return true;
            }

        private:
            std::string m_directory;
        };
    }

    bool ReadObj(const std::string& path, ObjMesh* pMesh)
    {
        size_t slash = path.find_last_of("/\\");
        // Splits at the last slash or backslash, so "models\\ship.obj" gives "models" and a bare
        // "ship.obj" gives an empty folder.
        std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);

        std::string text;
        std::string why;
        // Every outcome except Read returns here with its own message, so the library parses only
        // bytes that were already read.
        switch (ReadFileLimited(path, MaxModelFileBytes, text, why))
        {
        case FileRead::Read:
            break;
        case FileRead::Missing:
            LogError("TinyObjReader", "Cannot open file [%s]", path.c_str());
            return false;
        case FileRead::Refused:
            LogError("TinyObjReader", "Cannot read file [%s]: it %s", path.c_str(), why.c_str());
            return false;
        }

        // What the library's ObjReader does with a file, on the bytes already read: triangulated,
        // vertex colours kept, materials from the OBJ's own folder.
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warning;
        std::string error;
        std::istringstream stream(text);
        MaterialFiles materialFiles(directory);
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream, &materialFiles, true, true))
        {
            if (!error.empty())
                LogError("TinyObjReader", "%s", ConsoleQuoteLines(error, MostQuotedLines).c_str());
            return false;
        }
        if (!warning.empty())
            Log("TinyObjReader", "%s", ConsoleQuoteLines(warning, MostQuotedLines).c_str());

        // The faces are counted before any vertex is built, so an empty or oversized model is
        // refused before anything is allocated.
        size_t faceCount = 0;
        for (const tinyobj::shape_t& shape : shapes)
            faceCount += shape.mesh.num_face_vertices.size();
        if (faceCount == 0)
        {
            LogError(nullptr, "Model %s has no faces", path.c_str());
            return false;
        }
        // Each face costs three vertices: 21845 faces need 65535 and pass, while 21846 need 65538
        // and are refused. Passing this check keeps every vertex index within 16 bits, so the
        // uint16_t casts below cannot wrap.
        if (faceCount * 3 > MaxObjVertices)
        {
            LogError(nullptr, "Model %s needs %zu vertices; 16-bit indices allow at most %zu", path.c_str(), faceCount * 3,
                     MaxObjVertices);
            return false;
        }

        // attrib stores flat x, y, z triples, so each count is the array size divided by three.
        const size_t positionCount = attrib.vertices.size() / 3;
        const size_t normalCount = attrib.normals.size() / 3;
        ObjMesh mesh;
        mesh.vertices.reserve(faceCount * 3);
        mesh.indices.reserve(faceCount * 3);
        for (const tinyobj::shape_t& shape : shapes)
        {
            size_t indexOffset = 0;
            for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f)
            {
                size_t fv = shape.mesh.num_face_vertices[f];
                ZORVA_ASSERT(fv == 3);
                // Triangulation should leave only triangles. Any other face size trips the
                // assertion; where assertions are off, the face is skipped and its fv indices are
                // passed over so that later faces stay aligned.
                if (fv != 3)
                {
                    indexOffset += fv;
                    continue;
                }

                // Faces without a material (none named, or its file missing) stay white.
                glm::vec3 color(1.0f, 1.0f, 1.0f);
                // A face past the end of material_ids, a negative id, or an id beyond the loaded
                // materials leaves the face white.
                int materialId = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
                if (materialId >= 0 && static_cast<size_t>(materialId) < materials.size())
                {
                    const tinyobj::real_t* diffuse = materials[materialId].diffuse;
                    color = glm::vec3(diffuse[0], diffuse[1], diffuse[2]);
                }

                // The index of this face's first vertex. The limit above keeps it at most 65532,
                // so first + 2 still fits in 16 bits.
                uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
                for (size_t v = 0; v < 3; ++v)
                {
                    const tinyobj::index_t& index = shape.mesh.indices[indexOffset + v];
                    // normal_index is -1 when the face gives no normal, so normal_index + 1 is 0
                    // and the check passes; with four normals, index 3 passes and index 4 fails.
                    // Returning here leaves *pMesh untouched, because the mesh is still local.
                    if (index.vertex_index < 0 || static_cast<size_t>(index.vertex_index) >= positionCount ||
                        static_cast<size_t>(index.normal_index + 1) > normalCount)
                    {
                        LogError(nullptr, "Model %s refers to a vertex or normal it does not have", path.c_str());
                        return false;
                    }
                    const tinyobj::real_t* p = &attrib.vertices[3 * size_t(index.vertex_index)];
                    glm::vec3 normal(0.0f);
                    // A vertex without a normal keeps a zero normal.
                    if (index.normal_index >= 0)
                    {
                        const tinyobj::real_t* n = &attrib.normals[3 * size_t(index.normal_index)];
                        normal = glm::vec3(n[0], n[1], n[2]);
                    }
                    mesh.vertices.emplace_back(glm::vec3(p[0], p[1], p[2]), normal, color);
                }
                // The file winds outside faces counter-clockwise; the device's front faces are
                // clockwise, so the second and third corners swap.
                mesh.indices.insert(mesh.indices.end(),
                                    {first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 1)});
                indexOffset += fv;
            }
        }
        *pMesh = std::move(mesh);
        return true;
    }
}
