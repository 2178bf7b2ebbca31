#pragma once

namespace Zorva
{
    struct ApplicationConfig
    {
        const char* title = "Title";
        int width = 1024;
        int height = 768;
        bool fullscreen = false;
        bool vsync = false;
        const char* dataPath = "";
        // Folder of the two compiled shader files.
        const char* shaderPath = ".";
        // No audio device: a silent audio engine takes the real one's place.
        bool mute = false;
        // User-interface scale in percent; 0 takes the monitor's content scale.
        int uiScalePercent = 0;
    };
}
