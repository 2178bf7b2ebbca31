#pragma once

namespace Zorva
{
    class Window;
    class GraphicsDevice;

    // Owns the immediate-mode user-interface context. Widget calls are allowed on the
    // main thread between NewFrame and Render.
    class UserInterface
    {
    public:
        // Creates the context and its platform and renderer backends for this window and device.
        virtual void Init(Window* window, GraphicsDevice* device) = 0;
        virtual void Shutdown() = 0;
        virtual void NewFrame() = 0;
        // Records the frame's user interface on top of the scene.
        virtual void Render() = 0;

        // The gamepad's Start and Back, which the library's own gamepad mapping leaves out, are
        // reported as held keys in these two slots of io.KeysDown, past the last key code.
        static constexpr int GamepadStartKey = 510;
        static constexpr int GamepadBackKey = 511;
    };
}
