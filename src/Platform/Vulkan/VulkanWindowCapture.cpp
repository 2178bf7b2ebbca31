// VulkanWindow's frame capture for tests: the presented image copied to a host buffer and read back.
#include "VulkanWindow.h"

#include <cstring>
#include <utility>

namespace Zorva
{
    // Records, into the frame's command buffer, a copy of the acquired back buffer into the
    // host-visible capture buffer. The first barrier takes the image out of present-source layout,
    // so this must be recorded after the frame's drawing has left the image in that layout. The
    // last barrier puts it back before the image is presented.
    void VulkanWindow::RecordCapture()
    {
        // Four bytes per pixel with rows packed tightly: 1280 by 720 gives 3,686,400 bytes.
        // Widening the width to VkDeviceSize before multiplying keeps the product in 64 bits.
        VkDeviceSize size = VkDeviceSize(m_swapchain.extent.width) * m_swapchain.extent.height * 4;
        // The buffer is made again only when the size differs, as after a resize; otherwise every
        // capture reuses it.
        if (m_captureBuffer.size != size)
        {
            DestroyBuffer(*m_device, &m_captureBuffer);
            CreateBuffer(*m_device, size, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                         VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, &m_captureBuffer);
        }
        VkImage image = m_swapchain.images[m_imageIndex];

        // Waits for the colour attachment writes at the colour output stage before the transfer
        // stage reads. It also moves the image to transfer-source layout, which the copy names.
        const VkImageMemoryBarrier toCopy{.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER,
                                          .srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                                          .dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT,
                                          .oldLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                                          .newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                          .srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                          .dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                          .image = image,
                                          .subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1}};
        vkCmdPipelineBarrier(m_commandBuffer, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                             VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &toCopy);

        // Zero row length and image height mean packed rows, so row y starts at y times width
        // times 4, which matches the buffer size above.
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {m_swapchain.extent.width, m_swapchain.extent.height, 1};
        vkCmdCopyImageToBuffer(m_commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, m_captureBuffer.buffer, 1,
                               &region);

        VkImageMemoryBarrier toPresent = toCopy;
        toPresent.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        toPresent.dstAccessMask = 0;
        toPresent.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        toPresent.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        // Makes the copy's transfer writes visible to host reads, so the bytes that ReadCapture
        // maps after its wait are the copied ones.
        const VkBufferMemoryBarrier toHost{.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER,
                                           .srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT,
                                           .dstAccessMask = VK_ACCESS_HOST_READ_BIT,
                                           .srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                           .dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                           .buffer = m_captureBuffer.buffer,
                                           .size = VK_WHOLE_SIZE};
        vkCmdPipelineBarrier(m_commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT,
                             VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT | VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr, 1,
                             &toHost, 1, &toPresent);
    }

    // Blocks until the queue's timeline reaches the value stored for the submission that holds the
    // copy. Then it fills the caller's capture and clears the request, so later frames are not
    // copied.
    void VulkanWindow::ReadCapture()
    {
        m_pCommandQueue->WaitForTimelineValue(m_captureTimelineValue);
        FrameCapture& capture = *m_pCapture;
        m_pCapture = nullptr;
        capture.width = m_swapchain.extent.width;
        capture.height = m_swapchain.extent.height;
        capture.rgba.resize(size_t(m_captureBuffer.size));
        void* pData = nullptr;
        vkMapMemory(m_device->GetDevice(), m_captureBuffer.memory, 0, VK_WHOLE_SIZE, 0, &pData);
        std::memcpy(capture.rgba.data(), pData, capture.rgba.size());
        vkUnmapMemory(m_device->GetDevice(), m_captureBuffer.memory);
        // A BGRA swap chain keeps blue in byte 0, so bytes 0 and 2 of each pixel are swapped to
        // give RGBA; other formats are copied unchanged.
        if (m_surfaceFormat.format == VK_FORMAT_B8G8R8A8_UNORM)
            for (size_t i = 0; i + 3 < capture.rgba.size(); i += 4)
                std::swap(capture.rgba[i], capture.rgba[i + 2]);
    }
}
