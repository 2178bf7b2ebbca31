#pragma once

#include "MenuBackdrop.h"
#include "Zorvigil/Layers/Layer.h"
#include "Zorvigil/Layers/SavedMatchOffer.h"
#include "Zorvigil/Match/DailyChallenge.h"

#include <ctime>
#include <string>

namespace Zorva
{
    class Application;
    struct LayerState;
    struct Resources;

    // The first menu: start a game, watch replays, see the records, change the options, show the
    // credits or quit, or play the day's challenge. The game's name stands over it, and behind it a map turns slowly (when the
    // assets are at hand).
    class MainMenuLayer : public Layer
    {
    public:
        MainMenuLayer(LayerState* pLayerState, Application* pApplication, const Resources* pResources = nullptr);

        // Where "Continue" finds the kept match; null (the default) for no "Continue".
        void SetSavedMatchOffer(SavedMatchOffer* pOffer) { m_pSavedMatch = pOffer; }
        // Also turns on gamepad navigation of the user interface, for good, and looks for a kept
        // match to continue.
        void Enter(const LayerSwitch& change) override;
        // The daily challenge chosen: its settings and seed go to the match.
        void Leave(LayerSwitch& change) override;
        void Render(float dt) override;
        // The challenge the menu offers: the UTC day of `SetClock`'s time, or of now.
        const DailyChallenge& GetDailyChallenge() const { return m_daily; }
        // A fixed time instead of the clock (0: the clock), from the next Enter on.
        void SetClock(std::time_t now) { m_fixedTime = now; }
        // Under the daily challenge's button: the day's best so far, empty for none.
        void SetDailyBestLine(const std::string& line) { m_dailyBestLine = line; }
        // The turning map alone: the other menus (settings, credits, the end screens) show it too.
        void RenderBackdrop(float dt) override;

    private:
        void DrawTitle();
        // "Continue" and what it continues, over the other choices; while it restores, how far.
        void DrawContinue();
        // A slice of the restore "Continue" began; the pause menu over the match once it is done.
        void ContinueRestoring();
        // "Start Game" while a match is kept: a new match would replace it, so ask first.
        void DrawNewMatchQuestion();
        // The menu window's nominal height, with "Continue" when it shows.
        float MenuWindowHeight() const;
        // The buttons' height: lower while "Continue" shows.
        float RowHeight() const;

        Application* m_pApplication;
        const Resources* m_pResources;
        MenuBackdrop m_backdrop;
        SavedMatchOffer* m_pSavedMatch = nullptr;
        bool m_hasSavedMatch = false;
        // "Continue" chosen: the kept match is being restored, a slice each frame.
        bool m_continuing = false;
        float m_continueFraction = 0.0f;
        bool m_askingNewMatch = false;
        bool m_questionFocused = false;
        // Under "Continue": the kept match's length and portals, its wave and match time.
        std::string m_continueLines[2];
        DailyChallenge m_daily;
        std::string m_dailyLabel;
        std::string m_dailyBestLine;
        std::time_t m_fixedTime = 0;
    };
}
