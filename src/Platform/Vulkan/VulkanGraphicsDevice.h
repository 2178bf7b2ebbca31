#pragma once

#include "VulkanDevice.h"

#include "Engine/Graphics/GraphicsDevice.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Zorva
{
    class VulkanWindow;

    // One uploaded mesh in device-local memory.
    struct VulkanMesh
    {
        VulkanBuffer vertexBuffer;
        uint32_t vertexCount = 0;
        VulkanBuffer indexBuffer; // 16-bit indices
        uint32_t indexCount = 0;
    };

    // What every draw pushes: 128 bytes, the most every Vulkan device guarantees.
    struct DrawConstants
    {
        float mvp[16];       // projection x view x model, column-major
        float modelRows[12]; // the model matrix's upper three rows (it is always affine)
        float color[4];      // tint
    };
    static_assert(sizeof(DrawConstants) == 128, "push constants must fit the guaranteed 128 bytes");

    // Fills the constants of one draw from its matrices and tint.
    DrawConstants MakeDrawConstants(const RenderCommand& command);
    // The same constants from projection x view computed beforehand: the product is formed in
    // the same order, so the result is bit for bit the same.
    DrawConstants MakeDrawConstants(const RenderCommand& command, const glm::mat4& viewProjection);

    // The scene pipeline (the two shader programs the window read), mesh upload through staging
    // buffers, and one indexed draw per render command into the window's frame command buffer.
    class VulkanGraphicsDevice final : public GraphicsDevice
    {
    public:
        void SetWindow(Window* window) override;
        // False, after one console line, when a shader or the pipeline cannot be created.
        bool Init() override;
        // Releases the meshes and the pipeline: the window has drained the GPU by now.
        void Shutdown() override;
        uint32_t CreateMesh(const Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount) override;
        void BeginRender() override;
        void Draw(const RenderCommand& command) override;

    private:
        bool UploadBuffer(VkCommandBuffer commandBuffer, VulkanBuffer* pDestination, VulkanBuffer* pIntermediate,
                          uint32_t count, uint32_t elementSize, const void* pData, VkBufferUsageFlags usage);

        VkPipelineLayout m_pipelineLayout = VK_NULL_HANDLE;
        VkPipeline m_pipeline = VK_NULL_HANDLE;
        VkViewport m_viewport{};
        VkRect2D m_scissorRect{};
        std::unordered_map<uint32_t, VulkanMesh> m_meshMap;
        VulkanWindow* m_pWindow = nullptr;
        std::shared_ptr<VulkanDevice> m_device;

        // Draw state kept within one frame's command buffer: projection x view of the last camera, and
        // the mesh whose buffers are bound (UINT32_MAX for none).
        glm::mat4 m_lastView{0.0f};
        glm::mat4 m_lastProjection{0.0f};
        glm::mat4 m_viewProjection{0.0f};
        bool m_haveViewProjection = false;
        uint32_t m_boundMeshId = UINT32_MAX;
    };
}
