/*
 * Reads and writes the settings file as "key = value" lines. Loading starts from defaults and
 * parses each known key with a checked parser; a failing line is marked damaged and keeps its
 * default. Binding lines are collected and resolved together at the end, so no key or pad button
 * ends up bound to two actions. Saving writes every setting and both bindings of every action,
 * then appends the lines LinesToCarry returns, using IsSettingKey to tell the game's own keys
 * apart.
 */
#include "UserSettings.h"

#include "Engine/Core/FileRead.h"
#include "KeyValueLines.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Zorva
{
    namespace
    {
        // `*value` is changed only when the whole text is a number in range.
        bool ParseInt(const std::string& text, int low, int high, int* value)
        {
            // std::from_chars skips no whitespace and accepts no '+', so " 12", "+5" and "12x" all
            // fail. With a range of 0 to 100, "150" fails and leaves *value as it was.
            const char* first = text.data();
            const char* last = first + text.size();
            int parsed = 0;
            auto [end, ec] = std::from_chars(first, last, parsed);
            if (text.empty() || ec != std::errc() || end != last || parsed < low || parsed > high)
                return false;
            *value = parsed;
            return true;
        }

        // 0 follows the monitor; otherwise 50 to 300 percent.
        bool ParseScale(const std::string& text, int* value)
        {
            int parsed = 0;
            // "0" gives 0, "40" fails, "50" to "300" pass, and "301" already fails in ParseInt.
            if (!ParseInt(text, 0, 300, &parsed) || (parsed != 0 && parsed < 50))
                return false;
            *value = parsed;
            return true;
        }

        bool ParseBool(const std::string& text, bool* value)
        {
            // Only the exact lowercase words count: "True" or "1" marks the line damaged.
            if (text == "true")
                *value = true;
            else if (text == "false")
                *value = false;
            else
                return false;
            return true;
        }

        // A bit per hint, with room for hints a newer version adds.
        constexpr int MaxHintsSeen = 0xFFFF;

        const char* BoolText(bool value) { return value ? "true" : "false"; }

        // Used only by IsSettingKey; binding keys are recognised separately by BindingSetting.
        constexpr const char* SettingKeys[] = {"fullscreen", "vsync", "music_volume", "effects_volume", "ui_scale",
                                               "colour_vision", "show_hints", "hints_seen", "match_length",
                                               "match_portals"};

        // The action a "key_..." or "pad_..." setting binds, Count when `key` is not one.
        ControlAction BindingSetting(const std::string& key, bool* pad)
        {
            // Both prefixes are four characters long, so compare(4, ...) matches the rest of
            // either against each action's setting name. *pad is set even when the result is
            // Count.
            const bool isKey = key.rfind("key_", 0) == 0;
            *pad = key.rfind("pad_", 0) == 0;
            if (!isKey && !*pad)
                return ControlAction::Count;
            for (int i = 0; i < ControlActionCount; ++i)
                if (key.compare(4, std::string::npos, ControlInfoFor(static_cast<ControlAction>(i)).setting) == 0)
                    return static_cast<ControlAction>(i);
            return ControlAction::Count;
        }

        bool IsSettingKey(const std::string& key)
        {
            for (const char* known : SettingKeys)
                if (key == known)
                    return true;
            // A "key_" or "pad_" line counts as the game's own only when the rest of its name is
            // an action's setting.
            bool pad = false;
            return BindingSetting(key, &pad) != ControlAction::Count;
        }

        // One "key_..." or "pad_..." line whose name reads, kept until the whole file is read.
        struct BindingLine
        {
            ControlAction action;
            bool pad;
            int value; // a key code or a PadButton
            KeyValueLine line;
        };

        // The name must be one the game writes and not one of the game's own keys or buttons.
        bool ParseBindingValue(const std::string& text, bool pad, int* value)
        {
            // A pad value must parse as a button word and be bindable. A key value must parse as a
            // key name and be bindable; the caller uses the value only when this returns true.
            if (pad)
            {
                PadButton button = PadButton::None;
                if (!ParsePadButtonWord(text, &button) || !IsBindablePad(button))
                    return false;
                *value = static_cast<int>(button);
                return true;
            }
            return ParseKeyName(text, value) && IsBindableKey(*value);
        }

        int Slot(const Controls& controls, ControlAction action, bool pad)
        {
            const Binding& binding = controls.Get(action);
            return pad ? static_cast<int>(binding.pad) : binding.key;
        }

        void SetSlot(Controls& controls, ControlAction action, bool pad, int value)
        {
            Binding& binding = controls.Get(action);
            if (pad)
                binding.pad = static_cast<PadButton>(value);
            else
                binding.key = value;
        }

        // Lines in file order over the defaults: a line whose key or button an action already
        // holds (a default no line moved, or an earlier line) is damaged and keeps its default,
        // or nothing when that is taken too. Every binding ends up held by one action at most,
        // and a file the game wrote (every action on a line) reads back as it was written.
        void ApplyBindingLines(const std::vector<BindingLine>& lines, Controls* pControls, KeyValueFile* pFile)
        {
            // Keys (pad == 0) and pad buttons (pad == 1) are resolved in two separate passes, so a
            // key never conflicts with a button.
            for (int pad = 0; pad < 2; ++pad)
            {
                // An action named on no line keeps its default and holds it from the start; a
                // named action holds its slot only once its line has been applied. For example,
                // with defaults A = Space and B = Enter and only the line B = Space, A holds
                // Space, so B's line is damaged and B falls back to Enter.
                bool settled[ControlActionCount] = {};
                for (int i = 0; i < ControlActionCount; ++i)
                {
                    bool named = false;
                    for (const BindingLine& line : lines)
                        named |= static_cast<int>(line.action) == i && line.pad == (pad == 1);
                    settled[i] = !named;
                }
                // Value 0 means unbound and never conflicts. Only settled actions other than self
                // are checked.
                auto heldByOther = [&](int value, ControlAction self) {
                    for (int i = 0; i < ControlActionCount; ++i)
                        if (value != 0 && settled[i] && static_cast<ControlAction>(i) != self &&
                            Slot(*pControls, static_cast<ControlAction>(i), pad == 1) == value)
                            return true;
                    return false;
                };
                for (const BindingLine& line : lines)
                {
                    if (line.pad != (pad == 1))
                        continue;
                    SetSlot(*pControls, line.action, line.pad, line.value);
                    if (heldByOther(line.value, line.action))
                    {
                        pFile->Damaged(line.line);
                        const Binding defaults = ControlInfoFor(line.action).defaults;
                        const int fallback = line.pad ? static_cast<int>(defaults.pad) : defaults.key;
                        // If the default is taken as well, the action is left unbound (0).
                        SetSlot(*pControls, line.action, line.pad, heldByOther(fallback, line.action) ? 0 : fallback);
                    }
                    // Settled even when its line was damaged, so later lines conflict with
                    // whatever this action ended up holding. A second line for the same action
                    // skips itself in the check and simply replaces the first.
                    settled[static_cast<int>(line.action)] = true;
                }
            }
        }
    }

    FileLoad ReadWholeFile(const std::string& path, std::string* text, std::string* error)
    {
        std::string why;
        // A file larger than MaxUserFileBytes, or one that cannot be read, is refused and reported
        // as damaged with the path and the reason. A missing file sets no error.
        switch (ReadFileLimited(path, MaxUserFileBytes, *text, why))
        {
        case FileRead::Read:
            return FileLoad::Loaded;
        case FileRead::Missing:
            return FileLoad::Missing;
        case FileRead::Refused:
            break;
        }
        *error = path + " " + why;
        return FileLoad::Damaged;
    }

    // Set before reading, so a missing or unreadable file still leaves the defaults in *pSettings.
    FileLoad LoadUserSettings(const std::string& path, UserSettings* pSettings, std::string* error)
    {
        *pSettings = UserSettings();
        KeyValueFile file;
        if (const FileLoad read = file.Read(path, KeySeparator::Equals, error); read != FileLoad::Loaded)
            return read;

        UserSettings settings;
        std::vector<BindingLine> bindingLines;
        for (const KeyValueLine& line : file.Lines())
        {
            // Section lines are skipped rather than marked damaged.
            if (line.section)
                continue;
            const std::string& key = line.key;
            const std::string& value = line.value;
            // An unknown non-empty key stays ok and is not reported; only an empty key is damaged
            // unless a branch below decides otherwise.
            bool ok = !key.empty();
            if (key == "fullscreen")
                ok = ParseBool(value, &settings.fullscreen);
            else if (key == "vsync")
                ok = ParseBool(value, &settings.vsync);
            else if (key == "music_volume")
                ok = ParseInt(value, 0, 100, &settings.musicVolume);
            else if (key == "effects_volume")
                ok = ParseInt(value, 0, 100, &settings.effectsVolume);
            else if (key == "ui_scale")
                ok = ParseScale(value, &settings.uiScalePercent);
            else if (key == "colour_vision")
                ok = ParseColourVision(value, &settings.colourVision);
            else if (key == "show_hints")
                ok = ParseBool(value, &settings.showHints);
            else if (key == "hints_seen")
                ok = ParseInt(value, 0, MaxHintsSeen, &settings.hintsSeen);
            else if (key == "match_length")
            {
                // The number must be in range and also name a known match length; an in-range
                // number that names none is damaged.
                int length = 0;
                ok = ParseInt(value, 1, MatchLength::Endless, &length) && FindMatchLength(length) != nullptr;
                if (ok)
                    settings.matchLength = length;
            }
            else if (key == "match_portals")
                ok = ParseInt(value, 1, 255, &settings.matchPortals);
            else if (bool pad = false; BindingSetting(key, &pad) != ControlAction::Count)
            {
                // The second call to BindingSetting below gives the same action. Duplicate lines
                // for one action are all kept here and resolved in ApplyBindingLines.
                int parsed = 0;
                ok = ParseBindingValue(value, pad, &parsed);
                if (ok)
                    bindingLines.push_back({BindingSetting(key, &pad), pad, parsed, line});
            }
            if (!ok)
                file.Damaged(line);
        }
        // Needs every line read first, because which actions a line names decides what counts as
        // held.
        ApplyBindingLines(bindingLines, &settings.controls, &file);
        *pSettings = settings;
        // The damaged lines marked above decide the result and the error text the caller logs.
        return file.Result(error);
    }

    FileWrite SaveUserSettings(const std::string& path, const UserSettings& settings, std::string* why)
    {
        // Each key is written in the form the parser above reads, so a saved file reads back
        // unchanged.
        std::string text = "# Zorvigil settings, written by the game's options menu.\n";
        text += std::string("fullscreen = ") + BoolText(settings.fullscreen) + "\n";
        text += std::string("vsync = ") + BoolText(settings.vsync) + "\n";
        text += "music_volume = " + std::to_string(settings.musicVolume) + "\n";
        text += "effects_volume = " + std::to_string(settings.effectsVolume) + "\n";
        text += "ui_scale = " + std::to_string(settings.uiScalePercent) + "\n";
        text += std::string("colour_vision = ") + ColourVisionKey(settings.colourVision) + "\n";
        text += std::string("show_hints = ") + BoolText(settings.showHints) + "\n";
        text += "hints_seen = " + std::to_string(settings.hintsSeen) + "\n";
        text += "match_length = " + std::to_string(settings.matchLength) + "\n";
        text += "match_portals = " + std::to_string(settings.matchPortals) + "\n";
        for (int i = 0; i < ControlActionCount; ++i)
        {
            const ControlAction action = static_cast<ControlAction>(i);
            const Binding& binding = settings.controls.Get(action);
            const char* keyName = KeyName(binding.key);
            // A key with no name is written as "None".
            text += std::string("key_") + ControlInfoFor(action).setting + " = " + (keyName ? keyName : "None") + "\n";
            text += std::string("pad_") + ControlInfoFor(action).setting + " = " + PadButtonWord(binding.pad) + "\n";
        }
        // IsSettingKey tells LinesToCarry which keys the text above already holds.
        text += LinesToCarry(path, KeySeparator::Equals, &IsSettingKey);
        // Writes atomically, so an interrupted save leaves the previous file whole.
        return WriteFileAtomically(path, text, why);
    }
}
