/*
 * Owns the render queue and the built-in cube, and passes work to the graphics device. Init starts
 * the device and uploads the cube mesh. Render groups queued commands into runs of equal mesh id
 * for DrawRun, then empties the queue. Init must come before GetPrimitiveMeshId, which reads the
 * cube id Init stores.
 */
#include "GraphicsEngine.h"

#include "Engine/Core/Assert.h"

namespace Zorva
{
    // Four vertices per face; the normals point out of the cube.
    const Vertex GraphicsEngine::s_cubeVertices[24] = {
        {{-1, -1, -1}, {0, 0, -1}, {1, 1, 1}}, {{1, -1, -1}, {0, 0, -1}, {1, 1, 1}},
        {{-1, 1, -1}, {0, 0, -1}, {1, 1, 1}},  {{1, 1, -1}, {0, 0, -1}, {1, 1, 1}},

        {{-1, -1, 1}, {0, 0, 1}, {1, 1, 1}},   {{1, -1, 1}, {0, 0, 1}, {1, 1, 1}},
        {{-1, 1, 1}, {0, 0, 1}, {1, 1, 1}},    {{1, 1, 1}, {0, 0, 1}, {1, 1, 1}},

        {{-1, -1, -1}, {-1, 0, 0}, {1, 1, 1}}, {{-1, 1, -1}, {-1, 0, 0}, {1, 1, 1}},
        {{-1, -1, 1}, {-1, 0, 0}, {1, 1, 1}},  {{-1, 1, 1}, {-1, 0, 0}, {1, 1, 1}},

        {{1, -1, -1}, {1, 0, 0}, {1, 1, 1}},   {{1, 1, -1}, {1, 0, 0}, {1, 1, 1}},
        {{1, -1, 1}, {1, 0, 0}, {1, 1, 1}},    {{1, 1, 1}, {1, 0, 0}, {1, 1, 1}},

        {{-1, -1, -1}, {0, -1, 0}, {1, 1, 1}}, {{-1, -1, 1}, {0, -1, 0}, {1, 1, 1}},
        {{1, -1, -1}, {0, -1, 0}, {1, 1, 1}},  {{1, -1, 1}, {0, -1, 0}, {1, 1, 1}},

        {{-1, 1, -1}, {0, 1, 0}, {1, 1, 1}},   {{-1, 1, 1}, {0, 1, 0}, {1, 1, 1}},
        {{1, 1, -1}, {0, 1, 0}, {1, 1, 1}},    {{1, 1, 1}, {0, 1, 0}, {1, 1, 1}},
    };

    // Two triangles per face over its four corners. Opposite faces list them in reversed order, so
    // all twelve triangles wind clockwise seen from outside.
    const uint16_t GraphicsEngine::s_cubeIndices[36] = {
        0,  1,  2,  1,  3,  2,  4,  6,  5,  7,  5,  6,  8,  9,  10, 9,  11, 10,
        12, 14, 13, 15, 13, 14, 16, 17, 18, 17, 19, 18, 20, 22, 21, 23, 21, 22,
    };

    bool GraphicsEngine::Init()
    {
        // On failure no cube mesh is uploaded.
        if (!m_pDevice->Init())
            return false;
        m_cubeMeshId = m_pDevice->CreateMesh(s_cubeVertices, 24, s_cubeIndices, 36);
        return true;
    }

    void GraphicsEngine::Shutdown() { m_pDevice->Shutdown(); }

    uint32_t GraphicsEngine::CreateMesh(const Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                        uint32_t indexCount)
    {
        return m_pDevice->CreateMesh(vertices, vertexCount, indices, indexCount);
    }

    uint32_t GraphicsEngine::GetPrimitiveMeshId(Primitive primitive) const
    {
        if (primitive == Primitive::Cube)
            return m_cubeMeshId;
        // Only Cube has a mesh; any other primitive trips the assertion and otherwise yields 0.
        ZORVA_ASSERT_MSG(false, "No valid mesh ID for primitive!");
        return 0;
    }

    void GraphicsEngine::Render()
    {
        m_pDevice->BeginRender();
        // Submission order, in runs of consecutive commands of one mesh: the device may draw a
        // run at once. The device reads the runs in place, so nothing may be submitted meanwhile.
        const size_t count = m_renderQueue.size();
        for (size_t begin = 0; begin < count;)
        {
            const uint32_t meshId = m_renderQueue[begin].meshId;
            size_t end = begin + 1;
            // Only adjacent commands join: mesh ids 3, 3, 5, 3 give runs of 2, 1 and 1, so
            // submission order is kept.
            while (end < count && m_renderQueue[end].meshId == meshId)
                ++end;
            m_pDevice->DrawRun(&m_renderQueue[begin], uint32_t(end - begin));
            begin = end;
        }
        ZORVA_ASSERT_MSG(m_renderQueue.size() == count, "nothing is submitted while the queue is drawn");
        // Queued commands last one frame; the next frame draws only what is submitted again.
        m_renderQueue.clear();
    }
}
