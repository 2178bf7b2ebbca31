#pragma once

#include "MenuBackdrop.h"
#include "Zorvigil/Layers/Layer.h"
#include "Zorvigil/Layers/SavedMatchOffer.h"

#include <string>

namespace Zorva
{
    class Application;
    struct LayerState;
    struct Resources;

    // The first menu: start a game, change the options, show the credits or quit. The game's
    // name stands over it, and behind it a map turns slowly (when the assets are at hand).
    class MainMenuLayer : public Layer
    {
    public:
        MainMenuLayer(LayerState* pLayerState, Application* pApplication, const Resources* pResources = nullptr);

        // Where "Continue" finds the kept match; null (the default) for no "Continue".
        void SetSavedMatchOffer(SavedMatchOffer* pOffer) { m_pSavedMatch = pOffer; }
        // Also turns on gamepad navigation of the user interface, for good, and looks for a kept
        // match to continue.
        void Enter(const LayerSwitch& change) override;
        void Render(float dt) override;
        // The turning map alone: the other menus (settings, credits, the end screens) show it too.
        void RenderBackdrop(float dt) override;

    private:
        void DrawTitle();
        // "Continue" and what it continues, over the other choices.
        void DrawContinue();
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
        bool m_askingNewMatch = false;
        bool m_questionFocused = false;
        // Under "Continue": the kept match's length and portals, its wave and match time.
        std::string m_continueLines[2];
    };
}
