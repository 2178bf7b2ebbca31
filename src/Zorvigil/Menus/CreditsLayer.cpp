/*
 * Shows the credits window: the team lines, then each third-party library with its licence. A
 * button, or the back input, switches the layer state to the main menu.
 */
#include "CreditsLayer.h"

#include "Zorvigil/Ui/MenuWindow.h"
#include "ThirdPartyCredits.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Engine/Core/Log.h"

namespace Zorva
{
    // Role and name, the first column padded so the lines line up in the fixed-width font.
    static const char s_creditsText[] = "Made by:\n"
                                        "Game Engine and Tools:  Zorvigil engine team\n"
                                        "Graphics:               Zorvigil graphics team\n"
                                        "Gameplay and AI:        Zorvigil game team";

    CreditsLayer::CreditsLayer(LayerState* pLayerState) : Layer(pLayerState) {}

    void CreditsLayer::Enter(const LayerSwitch&)
    {
        Log(nullptr, "Switched to CreditsLayer");
        EnableMenuNavigation();
    }

    void CreditsLayer::Render(float)
    {
        BeginMenuWindow("CreditsMenu", 403.0f, 280.0f);
        ImGui::TextUnformatted(s_creditsText);
        MenuSeparator();
        ImGui::TextUnformatted("Built with:");
        for (const ThirdPartyCredit& credit : ThirdPartyCredits)
            ImGui::Text("%-24s%s", credit.name, credit.licence);
        MenuSeparator();
        if (ImGui::Button("Go back", Scaled(393.0f, 40.0f)) || BackPressed())
            m_pLayerState->SetState(MainMenu);
        // Called even after SetState, to close the window BeginMenuWindow opened this frame.
        ImGui::End();
    }
}
