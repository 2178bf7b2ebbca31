/*
 * Window and data-folder settings the application is built from, with defaults.
 */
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
    };
}
