#pragma once

#include "Zorvigil/Scene/ColourVision.h"
#include "Engine/Core/FileWrite.h"
#include "KeyValueLines.h"
#include "Zorvigil/Entities/MatchLengths.h"
#include "Zorvigil/Controls/Controls.h"

#include <string>

namespace Zorva
{
    // The player's choices from the options menu, kept between runs.
    struct UserSettings
    {
        bool fullscreen = false;
        bool vsync = true;          // menus must not keep a core busy
        int musicVolume = 100;      // percent of the designed volume, 0 to 100
        int effectsVolume = 100;
        int uiScalePercent = 0;     // 0: from the monitor's content scale; else 50 to 300
        ColourVision colourVision = ColourVision::Default;
        bool showHints = true;      // the first-match hints not yet seen are shown
        int hintsSeen = 0;          // bit i: hint i was shown and is done with
        // The match settings last chosen: the length's stored value and the portal places.
        int matchLength = MatchLength::TwoWaves;
        int matchPortals = 16;
        Controls controls;          // "key_<action>" and "pad_<action>" lines

        bool operator==(const UserSettings&) const = default;
    };

    // Reads "key = value" lines ('#' starts a comment, [section] lines are ignored). Unknown keys
    // are skipped so an older game can read a newer file; a malformed line or an out-of-range value
    // costs only that line, which keeps its default.
    FileLoad LoadUserSettings(const std::string& path, UserSettings* pSettings, std::string* error);
    // Writes the whole file atomically (a temporary file beside it, then renamed over it), making
    // the folder first. Lines of keys this version does not know are carried over from the file it
    // replaces, so a newer version's settings survive. The system's reason in `why` when it cannot.
    FileWrite SaveUserSettings(const std::string& path, const UserSettings& settings, std::string* why);
    // The whole file, if it is a regular file of at most MaxUserFileBytes; Missing when it does
    // not exist, Damaged (with `error`) when it cannot be read or is refused.
    FileLoad ReadWholeFile(const std::string& path, std::string* text, std::string* error);
}
