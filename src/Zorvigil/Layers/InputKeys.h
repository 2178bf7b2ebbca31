#pragma once

namespace Zorva
{
    // Indices into the user-interface library's io.KeysDown: its GLFW backend stores each key
    // at the window library's key code. The values are copied here, and only here, so game code
    // and tests stay free of any window-library header.
    struct InputKeys
    {
        static constexpr int Space = 32;
        static constexpr int Escape = 256;
        static constexpr int Right = 262;
        static constexpr int Left = 263;
        static constexpr int Down = 264;
        static constexpr int Up = 265;
        static constexpr int FastForward = 70; // F
        static constexpr int DismissHint = 72; // H
        static constexpr int Fullscreen = 300; // F11, in every screen
    };
}
