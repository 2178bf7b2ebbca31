#pragma once

// Shared by the Vulkan platform tests.

#include "Engine/Framework/Graphics/Impl/Vulkan/VulkanLeakCheck.h"

namespace Zorva::Test
{
    using Zorva::PinVulkanDriversAndLayers;
}
