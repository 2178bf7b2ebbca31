#pragma once

// Short hints for a player's first match: buy a tower, place it, the next-wave line, upgrade and
// sell, fast-forward. One at a time, each when its moment comes, in a small window that covers
// no control. A hint is done (and never shown again) once the player dismisses it ("Got it", H,
// or the gamepad's Y), does what it says (also before its turn came), or it has been up for a
// while (its time runs on while its moment is interrupted, an upgrade menu open); the done ones
// are kept in the settings. The match never waits for them. Each speaks of the player's way of
// playing: clicks, the bound keys, or the bound pad buttons.

#include "HudLayout.h"

#include <string>

namespace Zorva
{
    struct Controls;
    struct UserSettings;

    // How the player last played: the hints name clicks, keys or pad buttons.
    enum class HintInput
    {
        Mouse,
        Keys,
        Pad,
    };

    enum HintId : int
    {
        BuyHint = 0,
        PlaceHint,
        WaveLineHint,
        UpgradeHint,
        SpeedHint,
        HintCount,
    };

    // What the hints follow in the match, read once a frame.
    struct HintSituation
    {
        bool placing = false;
        int towers = 0;
        bool hasSelection = false;
        int wave = 0;  // 0 until the first wave starts
        int speed = 1;
        HintInput input = HintInput::Mouse;
    };

    class FirstMatchHints
    {
    public:
        // Seconds a hint stays up at most; then it counts as read.
        static constexpr float ShownSeconds = 25.0f;

        // The hint's moment: when it is worth showing.
        static bool IsDue(int hint, const HintSituation& situation);
        // The player did what the hint asks: it has done its work.
        static bool IsDone(int hint, const HintSituation& situation);
        // The player has done what the hint would ask before its turn came: it is not needed.
        static bool DoneBeforeItsTurn(int hint, const HintSituation& situation);
        // The hint as the player's input asks: the bound keys or buttons of `controls` by name.
        static std::string Text(int hint, HintInput input, const Controls& controls);

        // The frame's bookkeeping: retires the hint on screen once it is done or its time is up,
        // then picks the next one due. True when `settings` changed (to be saved).
        bool Update(const HintSituation& situation, UserSettings& settings, float dt);
        // The hint on screen is done with. True when there was one.
        bool Dismiss(UserSettings& settings);
        // The hint on screen, -1 for none (also while its moment is interrupted).
        int Showing() const { return m_hidden ? -1 : m_showing; }
        // Forgets the hint on screen (a new match starts; the settings keep what was seen).
        void Reset();

        // The window, placed clear of the `taken` windows. True when the player dismissed it
        // with its button, the key or the pad.
        bool Draw(const HintSituation& situation, const Controls& controls, const HudBox* taken, int count);
        const HudBox& GetBox() const { return m_box; }

    private:
        void Retire(UserSettings& settings);

        int m_showing = -1;
        bool m_hidden = false; // its moment is interrupted; its time runs on
        float m_shownFor = 0.0f;
        bool m_keyLatch = true; // a key held when the hint appears does not dismiss it
        HudBox m_box;
    };
}
