#pragma once

#include <array>
#include <string>

namespace Zorva
{
    // What a key or a gamepad button can be bound to in a match.
    enum class ControlAction : int
    {
        BuyArcher,
        BuyCanon,
        Upgrade,
        Sell,
        NextTower,
        Cancel,
        Speed,
        Pause,
        CameraLeft,
        CameraRight,
        CameraUp,
        CameraDown,
        ZoomIn,
        ZoomOut,
        Help,
        TargetPriority,
        Count,
    };
    constexpr int ControlActionCount = static_cast<int>(ControlAction::Count);

    // The buttons the user-interface library's gamepad mapping reports (Start and Back come
    // from the platform as two extra key slots).
    enum class PadButton : int
    {
        None,
        A,
        B,
        X,
        Y,
        LB,
        RB,
        DpadLeft,
        DpadRight,
        DpadUp,
        DpadDown,
        Start,
        Back,
        Count,
    };
    constexpr int PadButtonCount = static_cast<int>(PadButton::Count);

    // One action's key (a window-library key code as InputKeys has them, 0 for none) and button.
    struct Binding
    {
        int key = 0;
        PadButton pad = PadButton::None;

        bool operator==(const Binding&) const = default;
    };

    struct ControlInfo
    {
        const char* label;   // as Options and the help overlay show it
        const char* setting; // the settings file's key, after "key_" or "pad_"
        Binding defaults;
    };

    // The table of actions, in ControlAction order.
    const ControlInfo& ControlInfoFor(ControlAction action);

    // Every action's binding; a key or a button is bound to one action at most.
    struct Controls
    {
        std::array<Binding, ControlActionCount> bindings = DefaultBindings();

        const Binding& Get(ControlAction action) const { return bindings[static_cast<size_t>(action)]; }
        Binding& Get(ControlAction action) { return bindings[static_cast<size_t>(action)]; }

        // The action `key` (or `pad`) is bound to, other than `except`; Count when none.
        ControlAction KeyOwner(int key, ControlAction except = ControlAction::Count) const;
        ControlAction PadOwner(PadButton pad, ControlAction except = ControlAction::Count) const;

        // Binds, unless another action has it or it is one of the game's own keys (the arrows,
        // F11, Alt, Shift, Enter) or not a key that can be bound; then `refusal` says by what.
        bool BindKey(ControlAction action, int key, std::string* refusal);
        bool BindPad(ControlAction action, PadButton pad, std::string* refusal);

        static std::array<Binding, ControlActionCount> DefaultBindings();

        bool operator==(const Controls&) const = default;
    };

    // "F1", "Escape", "W", "1"; "None" for 0; null for a code that cannot be bound.
    const char* KeyName(int key);
    // The code of a name KeyName gives (0 for "None"); false for anything else.
    bool ParseKeyName(const std::string& name, int* key);
    // "A", "LB", "D-pad Up", "Start"; "None".
    const char* PadButtonName(PadButton pad);
    // The settings file's word for a button: "A", "LB", "DpadUp", "Start", "None".
    const char* PadButtonWord(PadButton pad);
    bool ParsePadButtonWord(const std::string& word, PadButton* pad);

    // A key KeyName names that is not the game's own; "None" (0) too.
    bool IsBindableKey(int key);
    // Any button but A (which presses what has the focus) and RB (keep placing); None too.
    bool IsBindablePad(PadButton pad);

    // Why `key` belongs to the game itself and cannot be bound; null when it can be.
    const char* ReservedKeyUse(int key);
}
