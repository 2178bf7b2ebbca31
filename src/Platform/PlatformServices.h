#pragma once

#include "Engine/Application.h"

namespace Zorva
{
    // The Linux services: a GLFW window with a Vulkan device and user interface, and PortAudio
    // (or silence when the config mutes the game). Nothing is opened until Application::Run.
    // The caller owns them; the game keeps them until the process ends.
    ApplicationServices CreatePlatformServices(const ApplicationConfig& config);
}
