#pragma once

// Reads the bound keys and gamepad buttons from the user-interface library's input state, as
// its GLFW backend fills it: keys in io.KeysDown, pad buttons in io.NavInputs (Start and Back
// in two key slots).

#include "Controls.h"
#include "InputKeys.h"

#include <imgui.h>

#include <cstdio>

namespace Zorva
{
    namespace ControlInput
    {
        // The library's navigation input a button arrives on; -1 for Start, Back and None.
        inline int NavInputOf(PadButton pad)
        {
            switch (pad)
            {
            case PadButton::A: return ImGuiNavInput_Activate;
            case PadButton::B: return ImGuiNavInput_Cancel;
            case PadButton::X: return ImGuiNavInput_Menu;
            case PadButton::Y: return ImGuiNavInput_Input;
            case PadButton::LB: return ImGuiNavInput_FocusPrev;
            case PadButton::RB: return ImGuiNavInput_FocusNext;
            case PadButton::DpadLeft: return ImGuiNavInput_DpadLeft;
            case PadButton::DpadRight: return ImGuiNavInput_DpadRight;
            case PadButton::DpadUp: return ImGuiNavInput_DpadUp;
            case PadButton::DpadDown: return ImGuiNavInput_DpadDown;
            default: return -1;
            }
        }

        inline int KeySlotOf(PadButton pad)
        {
            return pad == PadButton::Start ? InputKeys::GamepadStart
                                           : (pad == PadButton::Back ? InputKeys::GamepadBack : -1);
        }

        // Down in this frame, for the first frame (never the key's repeat).
        inline bool PadPressed(PadButton pad)
        {
            const ImGuiIO& io = ImGui::GetIO();
            if (const int nav = NavInputOf(pad); nav >= 0)
                return io.NavInputs[nav] > 0.0f && io.NavInputsDownDuration[nav] == 0.0f;
            if (const int slot = KeySlotOf(pad); slot >= 0)
                return io.KeysDown[slot] && io.KeysDownDuration[slot] == 0.0f;
            return false;
        }

        // Held in this frame.
        inline bool PadDown(PadButton pad)
        {
            const ImGuiIO& io = ImGui::GetIO();
            if (const int nav = NavInputOf(pad); nav >= 0)
                return io.NavInputs[nav] > 0.0f;
            if (const int slot = KeySlotOf(pad); slot >= 0)
                return io.KeysDown[slot];
            return false;
        }

        inline bool KeyPressed(int key, bool repeat = false)
        {
            return key > 0 && key < 512 && ImGui::IsKeyPressed(key, repeat);
        }

        inline bool KeyDown(int key) { return key > 0 && key < 512 && ImGui::GetIO().KeysDown[key]; }

        // The action's key or button went down in this frame.
        inline bool Pressed(const Controls& controls, ControlAction action)
        {
            const Binding& binding = controls.Get(action);
            return KeyPressed(binding.key) || PadPressed(binding.pad);
        }

        // The first pad button pressed in this frame, None if none.
        inline PadButton AnyPadPressed()
        {
            for (int i = static_cast<int>(PadButton::None) + 1; i < PadButtonCount; ++i)
                if (PadPressed(static_cast<PadButton>(i)))
                    return static_cast<PadButton>(i);
            return PadButton::None;
        }

        // "X Buy Archer Tower" in gamepad mode when the action has a button, else the label.
        // The id after "###" keeps the widget the same whatever its label reads.
        inline const char* PadLabel(char* buffer, size_t size, const char* label, PadButton pad, bool gamepadMode,
                                    const char* id)
        {
            if (gamepadMode && pad != PadButton::None)
                std::snprintf(buffer, size, "%s %s###%s", PadButtonName(pad), label, id);
            else
                std::snprintf(buffer, size, "%s###%s", label, id);
            return buffer;
        }

        // `width`, or wider when the label (with a button name before it) needs more.
        inline float FittedWidth(const char* label, float width)
        {
            const float needed = ImGui::CalcTextSize(label, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x;
            return needed > width ? needed : width;
        }

        // The tooltip of a button with a hotkey: "Hotkey: 1   Gamepad: X".
        inline void HotkeyTooltip(const Binding& binding)
        {
            if (!ImGui::IsItemHovered())
                return;
            const char* key = KeyName(binding.key);
            if (binding.pad != PadButton::None)
                ImGui::SetTooltip("Hotkey: %s   Gamepad: %s", key ? key : "None", PadButtonName(binding.pad));
            else
                ImGui::SetTooltip("Hotkey: %s", key ? key : "None");
        }
    }
}
