#pragma once

#include "VulkanDevice.h"
#include "VulkanWindow.h"

#include "Engine/Graphics/GraphicsDevice.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zorva
{
    // One uploaded mesh in device-local memory.
    struct VulkanMesh
    {
        VulkanBuffer vertexBuffer;
        uint32_t vertexCount = 0;
        VulkanBuffer indexBuffer; // 16-bit indices
        uint32_t indexCount = 0;
    };

    // What every draw hands the shaders, as one 128-byte instance record of the frame's
    // instance buffer.
    struct DrawConstants
    {
        float mvp[16];       // projection x view x model, column-major
        float modelRows[12]; // the model matrix's upper three rows (it is always affine)
        float color[4];      // tint
    };
    static_assert(sizeof(DrawConstants) == 128, "the instance records are read as eight vec4 attributes");

    // Fills the constants of one draw from its matrices and tint.
    DrawConstants MakeDrawConstants(const RenderCommand& command);
    // The same constants from projection x view computed beforehand: the product is formed in
    // the same order, so the result is bit for bit the same.
    DrawConstants MakeDrawConstants(const RenderCommand& command, const glm::mat4& viewProjection);

    // The scene pipeline and its two shader programs, mesh upload through staging buffers, and the draws of render commands into the window's frame command buffer: each
    // command's constants go to an instance record, and a run of commands of one mesh is one
    // instanced draw (or, with instancing off, one draw per command on the same records).
    class VulkanGraphicsDevice final : public GraphicsDevice
    {
    public:
        void SetWindow(Window* window) override;
        // Where LoadShaders reads "Scene.vert.spv" and "Scene.frag.spv"; "." until set.
        void SetShaderFolder(const char* folder) { m_shaderFolder = folder && folder[0] ? folder : "."; }
        // Reads and checks both programs, once; a failure is one console line and false. Init
        // loads them when this has not run, but the game runs it before the window opens.
        bool LoadShaders();
        // False, after one console line, when a shader or the pipeline cannot be created.
        bool Init() override;
        // Releases the meshes and the pipeline in reverse order of creation, then its share of
        // the window's frame target: the window has drained the GPU by now.
        void Shutdown() override;
        uint32_t CreateMesh(const Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount) override;
        void BeginRender() override;
        void Draw(const RenderCommand& command) override;
        void DrawRun(const RenderCommand* commands, uint32_t count) override;

        // On by default; off, each command is its own draw (the image is the same).
        void SetInstancing(bool enabled) { m_instancing = enabled; }
        // Instance records one frame's buffer holds before it grows.
        uint32_t GetInstanceCapacity() const;

        static constexpr uint32_t InitialInstanceCapacity = 4096;

    private:
        // The instance records of one frame in flight. A buffer outgrown during a frame is kept
        // until that frame slot comes round again, as the frame's earlier draws read it.
        struct InstanceBuffer
        {
            VulkanBuffer buffer;
            DrawConstants* pRecords = nullptr; // mapped for the buffer's life
            uint32_t capacity = 0;
            std::vector<VulkanBuffer> outgrown;
        };

        std::string VertexShaderPath() const { return m_shaderFolder + "/Scene.vert.spv"; }
        std::string FragmentShaderPath() const { return m_shaderFolder + "/Scene.frag.spv"; }

        bool CreateInstanceBuffer(InstanceBuffer* pInstances, uint32_t capacity);
        void DestroyInstanceBuffer(InstanceBuffer* pInstances);
        // Room for `count` more records in this frame's buffer, growing it when it is full;
        // false (after one console line) when it cannot grow.
        bool ReserveInstances(VkCommandBuffer commandBuffer, uint32_t count);

        bool UploadBuffer(VkCommandBuffer commandBuffer, VulkanBuffer* pDestination, VulkanBuffer* pIntermediate,
                          uint32_t count, uint32_t elementSize, const void* pData, VkBufferUsageFlags usage);

        VkPipelineLayout m_pipelineLayout = VK_NULL_HANDLE;
        VkPipeline m_pipeline = VK_NULL_HANDLE;
        VkViewport m_viewport{};
        VkRect2D m_scissorRect{};
        std::unordered_map<uint32_t, VulkanMesh> m_meshMap;
        VulkanWindow* m_pWindow = nullptr;
        std::shared_ptr<FrameTarget> m_frames;
        std::shared_ptr<VulkanDevice> m_device;
        std::string m_shaderFolder = ".";
        std::vector<uint32_t> m_vertexShaderCode;
        std::vector<uint32_t> m_fragmentShaderCode;

        // Draw state kept within one frame's command buffer: projection x view of the last camera, and
        // the mesh whose buffers are bound (UINT32_MAX for none).
        glm::mat4 m_lastView{0.0f};
        glm::mat4 m_lastProjection{0.0f};
        glm::mat4 m_viewProjection{0.0f};
        bool m_haveViewProjection = false;
        uint32_t m_boundMeshId = UINT32_MAX;

        InstanceBuffer m_instances[FrameTarget::BackBufferCount];
        InstanceBuffer* m_pFrameInstances = nullptr; // this frame's, set by BeginRender
        uint32_t m_instanceCount = 0;                // records written this frame
        uint64_t m_instanceFrame = UINT64_MAX;       // the window frame they belong to
        bool m_instancing = true;
        bool m_reportedFull = false;
    };
}
