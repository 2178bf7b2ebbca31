#pragma once

namespace Zorva
{
    // The libraries the game is built on and their licences, as the credits show them. The
    // same list ships as THIRD-PARTY.md in the installed documentation.
    struct ThirdPartyCredit
    {
        const char* name;
        const char* licence;
    };

    inline constexpr ThirdPartyCredit ThirdPartyCredits[] = {
        {"GLFW", "zlib licence"},
        {"Vulkan loader", "Apache License 2.0"},
        {"Dear ImGui", "MIT licence"},
        {"PortAudio", "MIT licence"},
        {"tinyobjloader", "MIT licence"},
        {"glm", "MIT licence"},
        {"libvorbis and libogg", "BSD 3-clause licence"},
    };
}
