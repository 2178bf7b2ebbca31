/*
 * Shows the credits text and a button in a menu window; pressing the button switches the layer
 * state to the main menu.
 */
#include "CreditsLayer.h"

#include "MenuWindow.h"
#include "Zorvigil/LayerState.h"

#include <cstdio>

namespace Zorva
{
    // Role, name and number, each column padded so the three lines line up in the fixed-width font.
    static const char s_creditsText[] = "Made by:\n"
                                        "Game Engine and Tools:  Zorvigil engine team    (000001)\n"
                                        "Graphics:               Zorvigil graphics team  (000002)\n"
                                        "Gameplay and AI:        Zorvigil game team      (000003)";

    CreditsLayer::CreditsLayer(LayerState* pLayerState) : m_pLayerState(pLayerState) {}

    // Entering only logs the switch to standard output.
    void CreditsLayer::Enter() { std::printf("Switched to CreditsLayer\n"); }

    void CreditsLayer::Render(float)
    {
        BeginMenuWindow("CreditsMenu", 403.0f, 130.0f);
        ImGui::TextUnformatted(s_creditsText);
        MenuSeparator();
        // The state change happens through the layer state; this frame's window still ends below.
        if (ImGui::Button("Go back", ImVec2(393.0f, 40.0f)))
            m_pLayerState->SetState(MainMenu);
        ImGui::End();
    }
}
