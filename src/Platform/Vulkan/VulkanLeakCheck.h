#pragma once

// For leak-checked (sanitizer) runs on Vulkan: the game's sanitizer build and the platform tests.

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace Zorva
{
    // The Vulkan loader unloads drivers and layers when the instance goes, and what they keep for
    // the life of the process then shows up as leaks from an unknown module. Loading them once
    // more, never to be unloaded, keeps them named so the suppressions below apply.
    inline void PinVulkanDriversAndLayers()
    {
        namespace fs = std::filesystem;
        const std::regex libraryPath("\"library_path\"\\s*:\\s*\"([^\"]+)\"");
        for (const char* folder : {"/usr/share/vulkan/icd.d", "/usr/share/vulkan/explicit_layer.d"})
        {
            std::error_code error;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            {
                std::ifstream file(entry.path());
                std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
                std::smatch match;
                if (std::regex_search(text, match, libraryPath))
                    dlopen(match[1].str().c_str(), RTLD_LAZY | RTLD_NODELETE);
            }
        }
    }
}

// What the X, Mesa, LLVM and Vulkan loader libraries keep for the life of the process.
#define ZORVA_VULKAN_LEAK_SUPPRESSIONS                                                                      \
    extern "C" const char* __lsan_default_suppressions()                                                    \
    {                                                                                                       \
        return "leak:libX11\nleak:libxcb\nleak:libvulkan\nleak:libvulkan_lvp\nleak:libvulkan_intel\n"       \
               "leak:libvulkan_radeon\nleak:libLLVM\nleak:libglfw\nleak:libVkLayer_khronos_validation\n"   \
               "leak:libVkLayer_MESA\nleak:libVkLayer_INTEL\nleak:libdrm\nleak:libdl\nleak:_dl_\n";        \
    }
