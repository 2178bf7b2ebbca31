#pragma once

#include "Engine/UserInterface.h"

namespace Zorva
{
    // Indices into the user-interface library's io.KeysDown: its GLFW backend stores each key
    // at the window library's key code. The values are copied here, and only here, so game code
    // and tests stay free of any window-library header. Letters and digits are their ASCII codes.
    struct InputKeys
    {
        static constexpr int Space = 32;
        static constexpr int Minus = 45;
        static constexpr int Equal = 61; // "=" and "+" on most keyboards
        static constexpr int Escape = 256;
        static constexpr int Enter = 257;
        static constexpr int Tab = 258;
        static constexpr int Backspace = 259;
        static constexpr int Insert = 260;
        static constexpr int Delete = 261;
        static constexpr int Right = 262;
        static constexpr int Left = 263;
        static constexpr int Down = 264;
        static constexpr int Up = 265;
        static constexpr int PageUp = 266;
        static constexpr int PageDown = 267;
        static constexpr int Home = 268;
        static constexpr int End = 269;
        static constexpr int F1 = 290;
        static constexpr int KeypadSubtract = 333;
        static constexpr int KeypadAdd = 334;
        static constexpr int FastForward = 70; // F
        static constexpr int DismissHint = 72; // H
        static constexpr int Fullscreen = 300; // F11, in every screen
        // The gamepad's Start and Back, which the library's gamepad mapping leaves out: the
        // platform reports them in two slots past the last window-library key.
        static constexpr int GamepadStart = UserInterface::GamepadStartKey;
        static constexpr int GamepadBack = UserInterface::GamepadBackKey;
    };
}
