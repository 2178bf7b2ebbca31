#pragma once

#include "ControlsPanel.h"

#include "Zorvigil/Layers/Layer.h"

namespace Zorva
{
    class Application;
    class UserProfile;
    struct LayerState;

    // The player's options: fullscreen (also F11, from any layer), vertical sync, music and effects
    // volume, user-interface scale, the signals' colour-vision palette, the first-match hints and
    // the Controls page (ControlsPanel). Every change is saved at once; fullscreen and the volumes take
    // effect at once, vertical sync and the scale at the next start.
    class OptionsLayer : public Layer
    {
    public:
        OptionsLayer(LayerState* pLayerState, Application* pApplication, UserProfile* pProfile);

        void SetProfile(UserProfile* pProfile) { m_pProfile = pProfile; }

        void Enter(const LayerSwitch& change) override;
        void Render(float dt) override;

        // F11 switches fullscreen in every layer; the screen calls this each frame.
        void UpdateShortcuts();
        void SetFullscreen(bool fullscreen);
        // Hands the saved volumes to the audio engine.
        void ApplyVolumes();

        static constexpr int ScaleChoices[] = {0, 100, 125, 150, 175, 200};

    private:
        void Save();

        // Options -> Controls, drawn instead of the options while open.
        ControlsPanel m_controlsPanel;
        bool m_showControls = false;
        // A dropdown was open at the end of the last frame: this frame's Escape closed it.
        bool m_dropdownWasOpen = false;
        Application* m_pApplication;
        UserProfile* m_pProfile;
        // What the window shows now, which --fullscreen or --windowed may have set against the saved choice.
        bool m_fullscreen = false;
    };
}
