/*
 * Builds the scene's single graphics pipeline from two SPIR-V programs, uploads meshes into
 * device-local buffers through host-visible staging copies, and records draws into the window's
 * frame command buffer. SetWindow comes before Init, and BeginRender comes before each frame's
 * DrawRun calls, since it binds the pipeline, sets the flipped viewport and picks the frame slot's
 * instance buffer. Each draw's matrices and tint become one 128-byte DrawConstants record written
 * straight into that mapped buffer, which the vertex stage reads as per-instance attributes on
 * binding 1. There is one instance buffer per back buffer; a full buffer grows mid-frame, and the
 * buffer it replaces is kept until that slot comes round again. Shutdown releases meshes, instance
 * buffers and the pipeline before dropping its shares of the device and frame target.
 */
#include "VulkanGraphicsDevice.h"

#include "CommandQueue.h"
#include "VulkanShader.h"
#include "VulkanWindow.h"

#include "Engine/Core/Assert.h"
#include "Engine/Core/Log.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace Zorva
{
    namespace
    {
        // Mesh ids come from one counter for the whole process and are never reused.
        uint32_t g_nextMeshId = 0;

        // A driver may still refuse a program the loader let through: one line naming the file.
        VkShaderModule CreateShaderModule(VkDevice device, const std::vector<uint32_t>& code, const char* path)
        {
            // codeSize is in bytes while the vector holds 32-bit words, so 100 words give 400
            // bytes.
            VkShaderModuleCreateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
            info.codeSize = code.size() * sizeof(uint32_t);
            info.pCode = code.data();
            VkShaderModule module = VK_NULL_HANDLE;
            VkResult result = vkCreateShaderModule(device, &info, nullptr, &module);
            if (result != VK_SUCCESS)
            {
                Log("Shader", "the graphics driver cannot use %s (error %d)", path, result);
                return VK_NULL_HANDLE;
            }
            return module;
        }
    }

    DrawConstants MakeDrawConstants(const RenderCommand& command)
    {
        // Forms projection x view here, so the result matches the two-argument form given the same
        // precomputed product, as DrawRun does.
        return MakeDrawConstants(command, command.projection * command.view);
    }

    DrawConstants MakeDrawConstants(const RenderCommand& command, const glm::mat4& viewProjection)
    {
        DrawConstants constants;
        glm::mat4 mvp = viewProjection * command.model;
        std::memcpy(constants.mvp, glm::value_ptr(mvp), sizeof(constants.mvp));
        // glm stores columns, so model[column][row] is the element at that row and column; the
        // three rows are packed one after another, so a translation (tx, ty, tz) lands in
        // modelRows[3], [7] and [11]. The fourth row is not stored.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                constants.modelRows[row * 4 + column] = command.model[column][row];
        std::memcpy(constants.color, glm::value_ptr(command.color), sizeof(constants.color));
        return constants;
    }

    // The window must be a VulkanWindow; Init reads its frame target, render extent and command
    // buffer through this pointer.
    void VulkanGraphicsDevice::SetWindow(Window* window) { m_pWindow = static_cast<VulkanWindow*>(window); }

    bool VulkanGraphicsDevice::LoadShaders()
    {
        // Both programs already in memory means an earlier call succeeded; after a partial failure
        // the loader is called for both again. The && skips the fragment file when the vertex one
        // fails.
        if (!m_vertexShaderCode.empty() && !m_fragmentShaderCode.empty())
            return true;
        return LoadShaderFile(VertexShaderPath().c_str(), ShaderStage::Vertex, &m_vertexShaderCode) &&
               LoadShaderFile(FragmentShaderPath().c_str(), ShaderStage::Fragment, &m_fragmentShaderCode);
    }

    bool VulkanGraphicsDevice::Init()
    {
        if (!LoadShaders())
            return false;
        // The frame target supplies the device, render pass and command queue; holding them as
        // shared_ptrs keeps them alive until Shutdown.
        m_frames = m_pWindow->GetFrameTarget();
        m_device = m_frames->device;
        VkDevice device = m_device->GetDevice();

        // The vertex input below stays within what every Vulkan device must offer; a driver
        // that reports less is told apart from a broken pipeline.
        const VkPhysicalDeviceLimits& limits = m_device->GetProperties().limits;
        // The checks mirror the layout built below: two bindings, eleven attributes, a 128-byte
        // instance stride, and the highest attribute offset, the tint at 128 - 16 = 112 bytes.
        if (limits.maxVertexInputBindings < 2 || limits.maxVertexInputAttributes < 11 ||
            limits.maxVertexInputBindingStride < sizeof(DrawConstants) ||
            limits.maxVertexInputAttributeOffset < sizeof(DrawConstants) - 16)
        {
            Log("Graphics", "the graphics driver takes too few vertex inputs for the scene pipeline");
            return false;
        }

        // Everything a draw needs comes from its vertex and instance buffers: no descriptors.
        VkPipelineLayoutCreateInfo layoutInfo{};
        layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
        // An empty layout, with no descriptor sets and no push constants. If a later step fails it
        // stays created, and Shutdown hands it to DestroyDeviceObject.
        VkResult result = vkCreatePipelineLayout(device, &layoutInfo, nullptr, &m_pipelineLayout);
        if (result != VK_SUCCESS)
        {
            m_pipelineLayout = VK_NULL_HANDLE;
            Log("Graphics", "cannot create the scene pipeline layout (error %d)", result);
            return false;
        }

        // The fragment module is only built once the vertex one exists, so on failure at most one
        // module needs destroying.
        VkShaderModule vertexShader = CreateShaderModule(device, m_vertexShaderCode, VertexShaderPath().c_str());
        VkShaderModule fragmentShader = VK_NULL_HANDLE;
        if (vertexShader != VK_NULL_HANDLE)
            fragmentShader = CreateShaderModule(device, m_fragmentShaderCode, FragmentShaderPath().c_str());
        if (fragmentShader == VK_NULL_HANDLE)
        {
            if (vertexShader != VK_NULL_HANDLE)
                vkDestroyShaderModule(device, vertexShader, nullptr);
            return false;
        }
        VkPipelineShaderStageCreateInfo stages[2] = {};
        stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
        stages[0].module = vertexShader;
        stages[0].pName = "main";
        stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[1].module = fragmentShader;
        stages[1].pName = "main";

        // Binding 0: the mesh's vertices. Binding 1: one DrawConstants record per instance, as
        // eight vec4 attributes (mvp columns, model rows, tint) at locations 3 to 10.
        VkVertexInputBindingDescription bindings[2] = {
            {0, sizeof(Vertex), VK_VERTEX_INPUT_RATE_VERTEX},
            {1, sizeof(DrawConstants), VK_VERTEX_INPUT_RATE_INSTANCE},
        };
        VkVertexInputAttributeDescription attributes[11] = {
            {0, 0, VK_FORMAT_R32G32B32_SFLOAT, offsetof(Vertex, position)},
            {1, 0, VK_FORMAT_R32G32B32_SFLOAT, offsetof(Vertex, normal)},
            {2, 0, VK_FORMAT_R32G32B32_SFLOAT, offsetof(Vertex, color)},
        };
        // Each mat4 column and each model row is a vec4, 16 bytes apart: mvp column 2 is location
        // 5 at offset 32, model row 1 is location 8 at offset 64 + 16 = 80, and the tint is
        // location 10 at 112.
        for (uint32_t column = 0; column < 4; ++column)
            attributes[3 + column] = {3 + column, 1, VK_FORMAT_R32G32B32A32_SFLOAT,
                                      uint32_t(offsetof(DrawConstants, mvp) + column * 16)};
        for (uint32_t row = 0; row < 3; ++row)
            attributes[7 + row] = {7 + row, 1, VK_FORMAT_R32G32B32A32_SFLOAT,
                                   uint32_t(offsetof(DrawConstants, modelRows) + row * 16)};
        attributes[10] = {10, 1, VK_FORMAT_R32G32B32A32_SFLOAT, uint32_t(offsetof(DrawConstants, color))};
        VkPipelineVertexInputStateCreateInfo vertexInput{};
        vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
        vertexInput.vertexBindingDescriptionCount = 2;
        vertexInput.pVertexBindingDescriptions = bindings;
        vertexInput.vertexAttributeDescriptionCount = 11;
        vertexInput.pVertexAttributeDescriptions = attributes;

        VkPipelineInputAssemblyStateCreateInfo inputAssembly{};

        inputAssembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
        inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;

        VkPipelineViewportStateCreateInfo viewportState{};

        viewportState.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
        viewportState.viewportCount = 1;
        viewportState.scissorCount = 1;

        // Models reach the device with the faces they show to the outside wound clockwise on
        // screen (the loader swaps the file's counter-clockwise order); the negative viewport
        // height keeps that orientation on the framebuffer, where Vulkan judges it.
        VkPipelineRasterizationStateCreateInfo rasterizer{};
        rasterizer.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
        rasterizer.polygonMode = VK_POLYGON_MODE_FILL;
        rasterizer.cullMode = VK_CULL_MODE_BACK_BIT;
        rasterizer.frontFace = VK_FRONT_FACE_CLOCKWISE;
        rasterizer.lineWidth = 1.0f;

        const VkPipelineMultisampleStateCreateInfo multisample{
            .sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO,
            .rasterizationSamples = VK_SAMPLE_COUNT_1_BIT};
        // With LESS, of two fragments at equal depth the first drawn is kept, which is why DrawRun
        // preserves command order across instances.
        const VkPipelineDepthStencilStateCreateInfo depthStencil{
            .sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO,
            .depthTestEnable = VK_TRUE,
            .depthWriteEnable = VK_TRUE,
            .depthCompareOp = VK_COMPARE_OP_LESS};

        // Blending stays off and all four channels are written.
        VkPipelineColorBlendAttachmentState blendAttachment{};
        blendAttachment.colorWriteMask =
            VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
        VkPipelineColorBlendStateCreateInfo blend{};
        blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
        blend.attachmentCount = 1;
        blend.pAttachments = &blendAttachment;

        // Viewport and scissor are dynamic, so the pipeline needs no rebuild on resize;
        // BeginRender sets both every frame.
        VkDynamicState dynamicStates[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
        VkPipelineDynamicStateCreateInfo dynamic{};
        dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
        dynamic.dynamicStateCount = 2;
        dynamic.pDynamicStates = dynamicStates;

        VkGraphicsPipelineCreateInfo info{};

        info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
        info.stageCount = 2;
        info.pStages = stages;
        info.pVertexInputState = &vertexInput;
        info.pInputAssemblyState = &inputAssembly;
        info.pViewportState = &viewportState;
        info.pRasterizationState = &rasterizer;
        info.pMultisampleState = &multisample;
        info.pDepthStencilState = &depthStencil;
        info.pColorBlendState = &blend;
        info.pDynamicState = &dynamic;
        info.layout = m_pipelineLayout;
        info.renderPass = m_frames->renderPass;
        info.subpass = 0;
        result = vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &m_pipeline);
        // The modules are only needed while the pipeline is created, so they are destroyed whether
        // creation succeeded or not.
        vkDestroyShaderModule(device, vertexShader, nullptr);
        vkDestroyShaderModule(device, fragmentShader, nullptr);
        if (result != VK_SUCCESS)
        {
            // Both programs passed their own checks, so the driver's refusal concerns the pair.
            m_pipeline = VK_NULL_HANDLE;
            Log("Graphics", "cannot create the scene pipeline from %s and %s (error %d)",
                VertexShaderPath().c_str(), FragmentShaderPath().c_str(), result);
            return false;
        }

        // Each frame slot gets its own buffer, so the CPU can write one slot's records while the
        // GPU may still read another's.
        for (InstanceBuffer& instances : m_instances)
            if (!CreateInstanceBuffer(&instances, InitialInstanceCapacity))
            {
                Log("Graphics", "cannot allocate the buffers of %u draws per frame", InitialInstanceCapacity);
                return false;
            }

        VkExtent2D extent = m_pWindow->GetRenderExtent();
        // Replaced in every BeginRender by the flipped, clamped viewport.
        m_viewport = {0.0f, 0.0f, float(extent.width), float(extent.height), 0.0f, 1.0f};
        // An INT_MAX by INT_MAX scissor from the origin covers any framebuffer size without being
        // updated, and offset plus extent still fits the signed 32-bit range Vulkan requires.
        m_scissorRect = {{0, 0}, {uint32_t(INT_MAX), uint32_t(INT_MAX)}};
        return true;
    }

    bool VulkanGraphicsDevice::CreateInstanceBuffer(InstanceBuffer* pInstances, uint32_t capacity)
    {
        VulkanBuffer buffer;
        // The size is formed in 64 bits: 4096 records need 4096 x 128 = 524288 bytes.
        // Host-coherent memory makes written records visible to the GPU without a flush.
        if (!CreateBuffer(*m_device, VkDeviceSize(capacity) * sizeof(DrawConstants), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                          VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, &buffer))
            return false;
        void* pMapped = nullptr;
        // Stays mapped for the buffer's whole life; DrawRun writes records through pRecords
        // directly.
        if (vkMapMemory(m_device->GetDevice(), buffer.memory, 0, VK_WHOLE_SIZE, 0, &pMapped) != VK_SUCCESS)
        {
            DestroyBuffer(*m_device, &buffer);
            return false;
        }
        // The replaced buffer is not destroyed, because draws recorded earlier this frame still
        // read it. If creation or mapping failed above, the slot keeps its old buffer untouched.
        if (pInstances->buffer.buffer != VK_NULL_HANDLE)
            pInstances->outgrown.push_back(pInstances->buffer);
        pInstances->buffer = buffer;
        pInstances->pRecords = static_cast<DrawConstants*>(pMapped);
        pInstances->capacity = capacity;
        return true;
    }

    // Freeing the memory unmaps it.
    void VulkanGraphicsDevice::DestroyInstanceBuffer(InstanceBuffer* pInstances)
    {
        // Outgrown buffers first, then the current one; the slot ends with no records pointer and
        // a capacity of 0.
        for (VulkanBuffer& buffer : pInstances->outgrown)
            DestroyBuffer(*m_device, &buffer);
        pInstances->outgrown.clear();
        DestroyBuffer(*m_device, &pInstances->buffer);
        pInstances->pRecords = nullptr;
        pInstances->capacity = 0;
    }

    uint32_t VulkanGraphicsDevice::GetInstanceCapacity() const
    {
        uint32_t capacity = 0;
        // Slots grow independently, so the largest capacity among them is reported.
        for (const InstanceBuffer& instances : m_instances)
            capacity = std::max(capacity, instances.capacity);
        return capacity;
    }

    void VulkanGraphicsDevice::Shutdown()
    {
        // Nothing was initialised, or Shutdown has already run.
        if (!m_device)
            return;
        // Meshes hold only device buffers. Their ids are not handed out again after the map is
        // cleared, since the counter is process-wide.
        for (auto& [id, mesh] : m_meshMap)
        {
            DestroyBuffer(*m_device, &mesh.vertexBuffer);
            DestroyBuffer(*m_device, &mesh.indexBuffer);
        }
        m_meshMap.clear();
        for (InstanceBuffer& instances : m_instances)
            DestroyInstanceBuffer(&instances);
        m_pFrameInstances = nullptr;
        // UINT64_MAX matches no frame number, so the next BeginRender treats its frame as new.
        m_instanceFrame = UINT64_MAX;
        VkDevice device = m_device->GetDevice();
        DestroyDeviceObject(device, m_pipeline, vkDestroyPipeline);
        DestroyDeviceObject(device, m_pipelineLayout, vkDestroyPipelineLayout);
        // The device before the frame target, which may be its last holder.
        m_device.reset();
        m_frames.reset();
    }

    uint32_t VulkanGraphicsDevice::CreateMesh(const Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                              uint32_t indexCount)
    {
        // Upload is synchronous: the copies are recorded into a command buffer from the frame
        // target's queue, then submitted and waited on before returning.
        CommandQueue* pQueue = m_frames->commandQueue.get();
        VkCommandBuffer commandBuffer = pQueue->GetCommandBuffer();

        VulkanMesh mesh;
        VulkanBuffer vertexIntermediate;
        VulkanBuffer indexIntermediate;
        bool uploaded =
            UploadBuffer(commandBuffer, &mesh.vertexBuffer, &vertexIntermediate, vertexCount, sizeof(Vertex), vertices,
                         VK_BUFFER_USAGE_VERTEX_BUFFER_BIT) &&
            UploadBuffer(commandBuffer, &mesh.indexBuffer, &indexIntermediate, indexCount, sizeof(uint16_t), indices,
                         VK_BUFFER_USAGE_INDEX_BUFFER_BIT);
        // On failure the mesh keeps counts of zero, yet it still gets an id below; DrawRun skips
        // any mesh whose index count is 0.
        if (uploaded)
        {
            mesh.vertexCount = vertexCount;
            mesh.indexCount = indexCount;
        }
        else
        {
            Log("Graphics", "cannot allocate a mesh of %u vertices", vertexCount);
        }

        // The copies must reach the vertex stage of every later frame.
        VkMemoryBarrier barrier{};
        barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
        barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT | VK_ACCESS_INDEX_READ_BIT;
        vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_VERTEX_INPUT_BIT, 0, 1, &barrier,
                             0, nullptr, 0, nullptr);
        // Wait, so the intermediate buffers can go now.
        pQueue->WaitForTimelineValue(pQueue->Submit(commandBuffer));
        DestroyBuffer(*m_device, &vertexIntermediate);
        DestroyBuffer(*m_device, &indexIntermediate);
        // Destination buffers created before the failure are released along with the
        // intermediates.
        if (!uploaded)
        {
            DestroyBuffer(*m_device, &mesh.vertexBuffer);
            DestroyBuffer(*m_device, &mesh.indexBuffer);
        }

        // Ids count up from 0, and one is handed out even for a failed upload.
        uint32_t id = g_nextMeshId++;
        m_meshMap.emplace(id, mesh);
        return id;
    }

    bool VulkanGraphicsDevice::UploadBuffer(VkCommandBuffer commandBuffer, VulkanBuffer* pDestination,
                                            VulkanBuffer* pIntermediate, uint32_t count, uint32_t elementSize,
                                            const void* pData, VkBufferUsageFlags usage)
    {
        // Computed in 64 bits so large counts cannot wrap: 70000 indices of 2 bytes give 140000
        // bytes. A zero count skips buffer creation, and the mesh's index count of 0 keeps it from
        // being drawn.
        VkDeviceSize size = VkDeviceSize(count) * elementSize;
        if (size == 0)
            return true; // an empty mesh has no buffers and draws nothing
        if (!CreateBuffer(*m_device, size, usage | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                          VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, pDestination))
            return false;
        // Without source data the destination is created but left unfilled, and no intermediate
        // buffer or copy is made.
        if (!pData)
            return true;
        if (!CreateBuffer(*m_device, size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                          VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, pIntermediate))
            return false;
        void* pMapped = nullptr;
        // The copy reads these bytes only when CreateMesh submits the command buffer, after the
        // unmap.
        vkMapMemory(m_device->GetDevice(), pIntermediate->memory, 0, size, 0, &pMapped);
        std::memcpy(pMapped, pData, size_t(size));
        vkUnmapMemory(m_device->GetDevice(), pIntermediate->memory);

        VkBufferCopy region{0, 0, size};
        vkCmdCopyBuffer(commandBuffer, pIntermediate->buffer, pDestination->buffer, 1, &region);
        return true;
    }

    void VulkanGraphicsDevice::BeginRender()
    {
        // The per-frame state is reset before the early return, so a frame without a command
        // buffer or pipeline leaves no stale camera or bound mesh behind.
        VkCommandBuffer commandBuffer = m_pWindow->GetCommandBuffer();
        m_haveViewProjection = false;
        m_boundMeshId = UINT32_MAX; // a new frame command buffer has nothing bound
        if (commandBuffer == VK_NULL_HANDLE || m_pipeline == VK_NULL_HANDLE)
            return;
        vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, m_pipeline);

        // The game's matrices are Y-up: a negative height turns the image upright, with y = 0 at
        // the bottom. The viewport follows every resize.
        VkExtent2D extent = m_pWindow->GetRenderExtent();
        // Clamped to the window's maximum render extent: a reported 1920x1200 against a maximum of
        // 1920x1080 gives the viewport {0, 1080, 1920, -1080}.
        VkExtent2D most = m_pWindow->GetMaxRenderExtent();
        extent = {std::min(extent.width, most.width), std::min(extent.height, most.height)};
        m_viewport = {0.0f, float(extent.height), float(extent.width), -float(extent.height), 0.0f, 1.0f};
        vkCmdSetViewport(commandBuffer, 0, 1, &m_viewport);
        vkCmdSetScissor(commandBuffer, 0, 1, &m_scissorRect);

        // The slot's previous frame has finished on the GPU: its records and outgrown buffers
        // are free. A second render pass in the same frame appends to the frame's records.
        if (m_pWindow->GetFrameNumber() != m_instanceFrame)
        {
            m_instanceFrame = m_pWindow->GetFrameNumber();
            // The slot is picked by frame index modulo the back-buffer count; its outgrown buffers
            // are freed here, on the assumption in the comment above that its previous frame is
            // done.
            m_pFrameInstances = &m_instances[m_pWindow->GetFrameIndex() % FrameTarget::BackBufferCount];
            for (VulkanBuffer& buffer : m_pFrameInstances->outgrown)
                DestroyBuffer(*m_device, &buffer);
            m_pFrameInstances->outgrown.clear();
            // Counting restarts at 0 only when the frame number changes, so further passes in one
            // frame append.
            m_instanceCount = 0;
        }
        VkDeviceSize offset = 0;
        // Binding 1 is bound on every BeginRender because a new command buffer has nothing bound;
        // a second pass binds the current, possibly grown, buffer.
        vkCmdBindVertexBuffers(commandBuffer, 1, 1, &m_pFrameInstances->buffer.buffer, &offset);
    }

    bool VulkanGraphicsDevice::ReserveInstances(VkCommandBuffer commandBuffer, uint32_t count)
    {
        // The count written never exceeds capacity, so the subtraction cannot wrap: with capacity
        // 4096 and 4000 written, 96 more fit.
        if (count <= m_pFrameInstances->capacity - m_instanceCount)
            return true;
        // Grown past the busiest frame so far, so later frames find the room. The draws
        // recorded so far keep reading the old buffer; the rest of the frame starts the new one.
        uint64_t wanted = std::max<uint64_t>(uint64_t(m_pFrameInstances->capacity) * 2, count);
        wanted = std::min<uint64_t>(wanted, UINT32_MAX / sizeof(DrawConstants));
        // When even the cap is below the request, the run is refused without trying to allocate.
        if (wanted < count || !CreateInstanceBuffer(m_pFrameInstances, uint32_t(wanted)))
        {
            // The line is logged once for the device's life, while every refused run still returns
            // false.
            if (!m_reportedFull)
                Log("Graphics", "cannot grow the draw buffer to %llu draws: the frame's further draws are left out",
                    static_cast<unsigned long long>(wanted));
            m_reportedFull = true;
            return false;
        }
        // The new buffer starts empty and is bound at offset 0 at once, so this run's
        // firstInstance counts from its start.
        m_instanceCount = 0;
        VkDeviceSize offset = 0;
        vkCmdBindVertexBuffers(commandBuffer, 1, 1, &m_pFrameInstances->buffer.buffer, &offset);
        return true;
    }

    // A single command is drawn as a run of one.
    void VulkanGraphicsDevice::Draw(const RenderCommand& command) { DrawRun(&command, 1); }

    void VulkanGraphicsDevice::DrawRun(const RenderCommand* commands, uint32_t count)
    {
        if (count == 0)
            return;
        // Only the first command's mesh is looked up, so every command in a run is drawn with that
        // mesh. An unknown id trips the assertion and is otherwise ignored.
        const uint32_t meshId = commands[0].meshId;
        auto it = m_meshMap.find(meshId);
        ZORVA_ASSERT(it != m_meshMap.end());
        if (it == m_meshMap.end())
            return;
        VkCommandBuffer commandBuffer = m_pWindow->GetCommandBuffer();
        const VulkanMesh& mesh = it->second;
        // Skipped when BeginRender gave no frame slot or pipeline, or when the mesh is empty or
        // failed to upload.
        if (commandBuffer == VK_NULL_HANDLE || m_pipeline == VK_NULL_HANDLE || m_pFrameInstances == nullptr ||
            mesh.indexCount == 0)
            return;
        // A refused reservation drops the whole run; a later, smaller run may still fit the
        // remaining room.
        if (!ReserveInstances(commandBuffer, count))
            return;

        // Consecutive runs of one mesh keep its buffers bound.
        if (meshId != m_boundMeshId)
        {
            VkDeviceSize offset = 0;
            vkCmdBindVertexBuffers(commandBuffer, 0, 1, &mesh.vertexBuffer.buffer, &offset);
            vkCmdBindIndexBuffer(commandBuffer, mesh.indexBuffer.buffer, 0, VK_INDEX_TYPE_UINT16);
            m_boundMeshId = meshId;
        }

        // first is the run's firstInstance, so record first + i feeds instance i.
        const uint32_t first = m_instanceCount;
        DrawConstants* pRecord = m_pFrameInstances->pRecords + first;
        for (uint32_t i = 0; i < count; ++i)
        {
            const RenderCommand& command = commands[i];
            // Every command of a frame carries the same camera: its product is formed once.
            if (!m_haveViewProjection || std::memcmp(&command.view, &m_lastView, sizeof(glm::mat4)) != 0 ||
                std::memcmp(&command.projection, &m_lastProjection, sizeof(glm::mat4)) != 0)
            {
                m_lastView = command.view;
                m_lastProjection = command.projection;
                m_viewProjection = command.projection * command.view;
                m_haveViewProjection = true;
            }
            // Written straight into the mapped buffer; the GPU reads it once the frame's command
            // buffer runs.
            pRecord[i] = MakeDrawConstants(command, m_viewProjection);
        }
        // Advanced before the draw is recorded, so the next run starts at first + count.
        m_instanceCount += count;

        // A run is one instanced draw; in the pipeline's primitive order instance by instance,
        // so depth ties resolve as with one draw per command.
        if (m_instancing)
            vkCmdDrawIndexed(commandBuffer, mesh.indexCount, count, 0, 0, first);
        else
            for (uint32_t i = 0; i < count; ++i)
                vkCmdDrawIndexed(commandBuffer, mesh.indexCount, 1, 0, 0, first + i);
    }
}
