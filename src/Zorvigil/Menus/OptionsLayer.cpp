/*
 * Draws the options menu and applies the player's choices. Render writes straight into the
 * profile's settings and saves after each change; fullscreen and the volumes also go at once to
 * the application's window and audio engine, when those exist. While the Controls page is open it
 * is drawn instead of the options, until its Draw reports it closed. m_fullscreen follows the
 * window's actual state, which can differ from the saved setting.
 */
#include "OptionsLayer.h"

#include "Zorvigil/Controls/InputKeys.h"

#include "Engine/Application.h"
#include "Engine/AudioEngine.h"
#include "Engine/Core/Log.h"
#include "Engine/Window.h"
#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/User/UserProfile.h"

namespace Zorva
{
    namespace
    {
        // Parallel to OptionsLayer::ScaleChoices: "Monitor" pairs with 0 and each percentage with
        // the same number.
        const char* const ScaleLabels[] = {"Monitor", "100%", "125%", "150%", "175%", "200%"};
        constexpr int ScaleChoiceCount = sizeof(ScaleLabels) / sizeof(ScaleLabels[0]);
        // Keeps the labels and the choices the same length, so one index is valid in both.
        static_assert(ScaleChoiceCount == sizeof(OptionsLayer::ScaleChoices) / sizeof(int));

        // Combo's callback form: maps an index to its colour-vision label and always reports
        // success.
        bool VisionLabel(void*, int i, const char** label)
        {
            *label = ColourVisionLabel(static_cast<ColourVision>(i));
            return true;
        }
    }

    // The controls panel gets Save as its callback, so its edits are written like the rest; with
    // no application, fullscreen starts off.
    OptionsLayer::OptionsLayer(LayerState* pLayerState, Application* pApplication, UserProfile* pProfile)
        : Layer(pLayerState), m_controlsPanel([this] { Save(); }), m_pApplication(pApplication),
          m_pProfile(pProfile),
          m_fullscreen(pApplication && pApplication->GetConfig().fullscreen)
    {
    }

    // Each entry opens on the main options page with no dropdown remembered from a previous visit.
    void OptionsLayer::Enter(const LayerSwitch&)
    {
        Log(nullptr, "Switched to OptionsLayer");
        EnableMenuNavigation();
        m_showControls = false;
        m_dropdownWasOpen = false;
    }

    void OptionsLayer::Save() { m_pProfile->SaveSettings(); }

    // Shown state, saved setting and window change together, then the profile is saved; without an
    // application or window only the first two change.
    void OptionsLayer::SetFullscreen(bool fullscreen)
    {
        m_fullscreen = fullscreen;
        m_pProfile->GetSettings().fullscreen = fullscreen;
        if (m_pApplication && m_pApplication->GetWindow())
            m_pApplication->GetWindow()->SetFullscreen(fullscreen);
        Save();
    }

    void OptionsLayer::ApplyVolumes()
    {
        // Volumes are stored as 0 to 100 and handed over as fractions: 75 becomes 0.75.
        if (!m_pApplication || !m_pApplication->GetAudioEngine())
            return;
        const UserSettings& settings = m_pProfile->GetSettings();
        m_pApplication->GetAudioEngine()->SetVolumes(settings.musicVolume / 100.0f, settings.effectsVolume / 100.0f);
    }

    void OptionsLayer::UpdateShortcuts()
    {
        // The context check keeps this safe to call before the user-interface library is set up.
        if (ImGui::GetCurrentContext() && ImGui::IsKeyPressed(InputKeys::Fullscreen, false))
            SetFullscreen(!m_fullscreen);
    }

    void OptionsLayer::Render(float)
    {
        UserSettings& settings = m_pProfile->GetSettings();
        if (m_showControls)
        {
            // Draw returns true once the panel closes; returning here keeps the options from being
            // drawn that same frame.
            m_showControls = !m_controlsPanel.Draw(settings.controls);
            return;
        }
        BeginMenuWindow("OptionsMenu", 310.0f, 340.0f);
        ImGui::TextUnformatted("Options:");
        MenuSeparator();

        // A local copy, so SetFullscreen alone changes m_fullscreen, the setting and the window.
        bool fullscreen = m_fullscreen;
        if (ImGui::Checkbox("Fullscreen (F11)", &fullscreen))
            SetFullscreen(fullscreen);
        if (ImGui::Checkbox("Vertical sync", &settings.vsync))
            Save();

        // Heard at once; written when the slider is let go, not on every step of a drag.
        ImGui::SetNextItemWidth(Scaled(150.0f));
        // AlwaysClamp keeps typed-in values within 0 to 100 as well.
        if (ImGui::SliderInt("Music volume", &settings.musicVolume, 0, 100, "%d%%", ImGuiSliderFlags_AlwaysClamp))
            ApplyVolumes();
        if (ImGui::IsItemDeactivatedAfterEdit())
            Save();
        ImGui::SetNextItemWidth(Scaled(150.0f));
        if (ImGui::SliderInt("Effects volume", &settings.effectsVolume, 0, 100, "%d%%", ImGuiSliderFlags_AlwaysClamp))
            ApplyVolumes();
        if (ImGui::IsItemDeactivatedAfterEdit())
            Save();

        int choice = 0;
        // A saved scale matching none of the choices shows as index 0, "Monitor".
        for (int i = 0; i < ScaleChoiceCount; ++i)
            if (ScaleChoices[i] == settings.uiScalePercent)
                choice = i;
        ImGui::SetNextItemWidth(Scaled(150.0f));
        if (ImGui::Combo("Interface scale", &choice, ScaleLabels, ScaleChoiceCount))
        {
            settings.uiScalePercent = ScaleChoices[choice];
            Save();
        }
        ImGui::TextUnformatted("Vertical sync and interface scale\napply at the next start.");

        int vision = static_cast<int>(settings.colourVision);
        ImGui::SetNextItemWidth(Scaled(150.0f));
        // Offers ColourVisionCount entries, labelled through VisionLabel.
        if (ImGui::Combo("Colour vision", &vision, &VisionLabel, nullptr, ColourVisionCount))
        {
            settings.colourVision = static_cast<ColourVision>(vision);
            Save();
        }
        // Turning them on again shows every hint again, from the first.
        bool hints = settings.showHints;
        if (ImGui::Checkbox("Show hints", &hints))
        {
            settings.showHints = hints;
            if (hints)
                settings.hintsSeen = 0;
            Save();
        }

        MenuSeparator();
        if (ImGui::Button("Controls", Scaled(300.0f, 40.0f)))
        {
            m_controlsPanel.Open();
            m_showControls = true;
        }
        // Escape or B with a dropdown open closes the dropdown (the library does, before this
        // frame's widgets), not the options.
        if (ImGui::Button("Go Back", Scaled(300.0f, 40.0f)) || (BackPressed() && !m_dropdownWasOpen))
            m_pLayerState->SetState(MainMenu);
        // Read only after every widget of this frame, so the next frame's Back check sees whether
        // a dropdown was open before that Escape.
        m_dropdownWasOpen = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
        ImGui::End();
    }
}
