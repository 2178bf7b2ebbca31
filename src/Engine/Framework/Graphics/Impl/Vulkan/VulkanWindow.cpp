/*
 * Init always fails after one console line, so no window ever opens.
 */
#include "VulkanWindow.h"

#include <cstdio>

namespace Zorva
{
    bool VulkanWindow::Init(const char*, int, int, bool, bool)
    {
        std::printf("Window: the Vulkan renderer is not available in this build\n");
        return false;
    }
}
