#pragma once

// Shared by the Vulkan platform tests.

#include "Platform/Vulkan/VulkanLeakCheck.h"

namespace Zorva::Test
{
    using Zorva::PinVulkanDriversAndLayers;
}
