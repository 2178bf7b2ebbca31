/*
 * Defines the table of bindable actions with their labels, words and default key and pad bindings,
 * and converts key codes and pad buttons to and from display names and single-word forms. Binding
 * checks a key or button in a fixed order: whether it has a name, whether the game keeps it for
 * itself, and whether another action holds it. The first failure becomes the refusal text. KeyName
 * and ParseKeyName, and PadButtonWord and ParsePadButtonWord, share tables, so a name made for a
 * known code parses back to that code.
 */
#include "Controls.h"

#include "Zorvigil/Controls/InputKeys.h"

#include <cstdio>
#include <cstring>

namespace Zorva
{
    namespace
    {
        // Indexed by the ControlAction value, so the rows must follow the enum's order. Sizing the
        // array by ControlActionCount makes one row too many a compile error.
        constexpr ControlInfo Infos[ControlActionCount] = {
            {"Buy Archer Tower", "buy_archer", {'1', PadButton::X}},
            {"Buy Canon Tower", "buy_canon", {'2', PadButton::LB}},
            {"Upgrade tower", "upgrade", {'U', PadButton::DpadRight}},
            {"Sell tower", "sell", {InputKeys::Delete, PadButton::None}},
            {"Next tower", "next_tower", {InputKeys::Tab, PadButton::Y}},
            {"Cancel placing", "cancel", {'C', PadButton::B}},
            {"Game speed", "speed", {InputKeys::FastForward, PadButton::Back}},
            {"Pause", "pause", {InputKeys::Escape, PadButton::Start}},
            {"Camera left", "camera_left", {'A', PadButton::None}},
            {"Camera right", "camera_right", {'D', PadButton::None}},
            {"Camera up", "camera_up", {'W', PadButton::None}},
            {"Camera down", "camera_down", {'S', PadButton::None}},
            {"Zoom in", "zoom_in", {InputKeys::Equal, PadButton::None}},
            {"Zoom out", "zoom_out", {InputKeys::Minus, PadButton::None}},
            {"Help", "help", {InputKeys::F1, PadButton::None}},
            {"Target priority", "target", {'T', PadButton::DpadLeft}},
        };

        struct NamedKey
        {
            int key;
            const char* name;
        };

        // Keys with names of their own; letters and digits are their own names.
        constexpr NamedKey NamedKeys[] = {
            {InputKeys::Space, "Space"},         {InputKeys::Escape, "Escape"},     {InputKeys::Tab, "Tab"},
            {InputKeys::Backspace, "Backspace"}, {InputKeys::Insert, "Insert"},     {InputKeys::Delete, "Delete"},
            {InputKeys::PageUp, "PageUp"},       {InputKeys::PageDown, "PageDown"}, {InputKeys::Home, "Home"},
            {InputKeys::End, "End"},             {InputKeys::Enter, "Enter"},       {InputKeys::Right, "Right"},
            {InputKeys::Left, "Left"},           {InputKeys::Down, "Down"},         {InputKeys::Up, "Up"},
            {InputKeys::Equal, "Equal"},         {InputKeys::Minus, "Minus"},
        };

        constexpr const char* FunctionKeyNames[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                      "F7", "F8", "F9", "F10", "F11", "F12"};

        // Both tables are indexed by the PadButton value with None at 0. PadWords holds the
        // spaceless forms that ParsePadButtonWord matches.
        constexpr const char* PadNames[PadButtonCount] = {"None", "A",  "B",          "X",           "Y",
                                                          "LB",   "RB", "D-pad Left", "D-pad Right", "D-pad Up",
                                                          "D-pad Down", "Start", "Back"};
        constexpr const char* PadWords[PadButtonCount] = {"None", "A",  "B",        "X",         "Y",
                                                          "LB",   "RB", "DpadLeft", "DpadRight", "DpadUp",
                                                          "DpadDown", "Start", "Back"};

        // Only upper-case letters count, so lower-case codes get no name here.
        bool IsLetterOrDigit(int key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }
    }

    // The action must be below Count, since the index is not checked.
    const ControlInfo& ControlInfoFor(ControlAction action) { return Infos[static_cast<int>(action)]; }

    std::array<Binding, ControlActionCount> Controls::DefaultBindings()
    {
        std::array<Binding, ControlActionCount> bindings;
        for (int i = 0; i < ControlActionCount; ++i)
            bindings[static_cast<size_t>(i)] = Infos[i].defaults;
        return bindings;
    }

    // Returns the first action other than `except` that holds `key`, or Count when none does. Key
    // 0 never has an owner, so any number of actions can be left unbound.
    ControlAction Controls::KeyOwner(int key, ControlAction except) const
    {
        for (int i = 0; i < ControlActionCount; ++i)
            if (key != 0 && bindings[static_cast<size_t>(i)].key == key && static_cast<ControlAction>(i) != except)
                return static_cast<ControlAction>(i);
        return ControlAction::Count;
    }

    // The same search for pad buttons; None is never owned.
    ControlAction Controls::PadOwner(PadButton pad, ControlAction except) const
    {
        for (int i = 0; i < ControlActionCount; ++i)
            if (pad != PadButton::None && bindings[static_cast<size_t>(i)].pad == pad &&
                static_cast<ControlAction>(i) != except)
                return static_cast<ControlAction>(i);
        return ControlAction::Count;
    }

    namespace
    {
        // Why `name` cannot be bound, or empty when it can: a null name is nothing the game can
        // tell apart, `reservedUse` is the game's own use of it, `owner` the action holding it.
        std::string Refusal(const char* name, const char* unbindable, const char* reservedUse, ControlAction owner)
        {
            // The checks run in order and the first one that applies wins. For example, Enter has
            // a name and is reserved, so it gives "Enter is taken by Place tower" before any owner
            // is looked at.
            if (name == nullptr)
                return unbindable;
            if (reservedUse != nullptr)
                return std::string(name) + " is taken by " + reservedUse;
            if (owner != ControlAction::Count)
                return std::string(name) + " is taken by " + ControlInfoFor(owner).label;
            return "";
        }

        // A and RB are kept for the game's own use; every other button may be bound.
        const char* ReservedPadUse(PadButton pad)
        {
            if (pad == PadButton::A)
                return "pressing the chosen button";
            return pad == PadButton::RB ? "keep placing" : nullptr;
        }
    }

    bool Controls::BindKey(ControlAction action, int key, std::string* refusal)
    {
        const char* name = KeyName(key);
        *refusal = Refusal(name, "That key cannot be bound", name ? ReservedKeyUse(key) : nullptr, KeyOwner(key, action));
        if (!refusal->empty())
            return false;
        Get(action).key = key;
        return true;
    }

    bool Controls::BindPad(ControlAction action, PadButton pad, std::string* refusal)
    {
        // None is not counted as known here, so BindPad refuses it with "That button cannot be
        // bound".
        const bool known = pad > PadButton::None && pad < PadButton::Count;
        *refusal = Refusal(known ? PadButtonName(pad) : nullptr, "That button cannot be bound", ReservedPadUse(pad),
                           PadOwner(pad, action));
        if (!refusal->empty())
            return false;
        Get(action).pad = pad;
        return true;
    }

    // 0 counts as bindable, standing for no key.
    bool IsBindableKey(int key) { return key == 0 || (KeyName(key) != nullptr && ReservedKeyUse(key) == nullptr); }

    // Unlike BindPad, this accepts None.
    bool IsBindablePad(PadButton pad)
    {
        return pad >= PadButton::None && pad < PadButton::Count && ReservedPadUse(pad) == nullptr;
    }

    // Arrows, Enter and the fullscreen key are refused for every action; all other named keys may
    // be bound.
    const char* ReservedKeyUse(int key)
    {
        switch (key)
        {
        case InputKeys::Left:
        case InputKeys::Right:
        case InputKeys::Up:
        case InputKeys::Down:
            return "the camera (arrow keys)";
        case InputKeys::Enter:
            return "Place tower";
        case InputKeys::Fullscreen:
            return "Fullscreen";
        default:
            return nullptr;
        }
    }

    const char* KeyName(int key)
    {
        // Letters and digits name themselves: one static string per code.
        static char s_single[128][2];
        if (key == 0)
            return "None";
        // Letter and digit codes are all below 128, so each code has its own slot, and the
        // returned pointer stays valid after later calls.
        if (IsLetterOrDigit(key))
        {
            s_single[key][0] = static_cast<char>(key);
            s_single[key][1] = '\0';
            return s_single[key];
        }
        // Treats the twelve codes from F1 upward as F1 to F12: F1 plus 4 gives "F5".
        if (key >= InputKeys::F1 && key < InputKeys::F1 + 12)
            return FunctionKeyNames[key - InputKeys::F1];
        for (const NamedKey& named : NamedKeys)
            if (named.key == key)
                return named.name;
        return nullptr;
    }

    bool ParseKeyName(const std::string& name, int* key)
    {
        if (name == "None")
        {
            *key = 0;
            return true;
        }
        // Only a single upper-case letter or digit matches here; "a" fails. On any failure `key`
        // is left unchanged.
        if (name.size() == 1 && IsLetterOrDigit(static_cast<unsigned char>(name[0])))
        {
            *key = static_cast<unsigned char>(name[0]);
            return true;
        }
        for (int i = 0; i < 12; ++i)
        {
            if (name == FunctionKeyNames[i])
            {
                *key = InputKeys::F1 + i;
                return true;
            }
        }
        for (const NamedKey& named : NamedKeys)
        {
            if (name == named.name)
            {
                *key = named.key;
                return true;
            }
        }
        return false;
    }

    const char* PadButtonName(PadButton pad)
    {
        const int index = static_cast<int>(pad);
        // An out-of-range value reads as "None" instead of indexing past the table.
        return index >= 0 && index < PadButtonCount ? PadNames[index] : "None";
    }

    const char* PadButtonWord(PadButton pad)
    {
        const int index = static_cast<int>(pad);
        return index >= 0 && index < PadButtonCount ? PadWords[index] : "None";
    }

    bool ParsePadButtonWord(const std::string& word, PadButton* pad)
    {
        // The match is exact and case-sensitive; `pad` is left unchanged when nothing matches.
        for (int i = 0; i < PadButtonCount; ++i)
        {
            if (word == PadWords[i])
            {
                *pad = static_cast<PadButton>(i);
                return true;
            }
        }
        return false;
    }
}
