/*
 * Lets the player pick the match length, the active portals and an optional seed before a match.
 * Enter loads the last length and portals from the profile, if there is one, and clears the seed.
 * Render edits them through radio buttons, a 3 x 3 grid of portal toggles around the core and a
 * decimal text field. Leave copies them into the layer switch, saves them to the profile when they
 * changed, and parses the seed. Portal n is bit n - 1 of m_portalLocations.
 */
#include "GameSettingsLayer.h"

#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/User/UserProfile.h"
#include "Zorvigil/Match/MatchSeed.h"
#include "Engine/Core/Log.h"

#include <cstdio>

namespace Zorva
{
    namespace
    {
        // Red marks an active portal, grey an inactive one (and "Start Game" while it cannot start).
        // Each style also pushes its own id, so a button's state is part of its identity.
        struct ButtonStyle
        {
            int id;
            ImVec4 normal;
            ImVec4 hovered;
            ImVec4 active;
        };

        const ButtonStyle s_redStyle = {2, ImVec4(0.7f, 0.0f, 0.0f, 1.0f), ImVec4(1.0f, 0.0f, 0.0f, 1.0f),
                                        ImVec4(0.9f, 0.0f, 0.0f, 1.0f)};
        const ButtonStyle s_greyStyle = {1, ImVec4(0.5f, 0.5f, 0.5f, 0.5f), ImVec4(0.8f, 0.8f, 0.8f, 0.8f),
                                         ImVec4(0.7f, 0.7f, 0.7f, 0.7f)};

        // Pushes one id and three colours. Each call needs a matching PopStyle, which pops them in
        // reverse order.
        void PushStyle(const ButtonStyle& style)
        {
            ImGui::PushID(style.id);
            ImGui::PushStyleColor(ImGuiCol_Button, style.normal);
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, style.hovered);
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, style.active);
        }

        void PopStyle()
        {
            ImGui::PopStyleColor(3);
            ImGui::PopID();
        }

        // The text after ## only makes the ids differ: all eight buttons show P.
        const char* const s_portalLabels[8] = {"P##1", "P##2", "P##3", "P##4", "P##5", "P##6", "P##7", "P##8"};
        constexpr float GridButtonSide = 25.0f;
    }

    GameSettingsLayer::GameSettingsLayer(LayerState* pLayerState) : Layer(pLayerState) {}

    void GameSettingsLayer::Enter(const LayerSwitch&)
    {
        Log(nullptr, "Switched to GameSettingsLayer");
        EnableMenuNavigation();
        // Without a profile the members keep their last values, or the defaults on the first
        // entry.
        if (m_pProfile != nullptr)
        {
            m_winCondition = m_pProfile->GetSettings().matchLength;
            m_portalLocations = m_pProfile->GetSettings().matchPortals;
        }
        // The seed is cleared on every entry, unlike the length and portals.
        m_seedText[0] = '\0';
    }

    void GameSettingsLayer::Leave(LayerSwitch& change)
    {
        change.settings.winCondition = m_winCondition;
        change.settings.portalLocations = m_portalLocations;
        // Kept whether a match starts or not; a choice without a portal is no choice to keep.
        UserSettings* pSettings = m_pProfile ? &m_pProfile->GetSettings() : nullptr;
        // Saves only on a real change, so leaving with unchanged settings does not write the
        // profile.
        if (m_portalLocations != 0 && pSettings != nullptr &&
            (pSettings->matchLength != m_winCondition || pSettings->matchPortals != m_portalLocations))
        {
            pSettings->matchLength = m_winCondition;
            pSettings->matchPortals = m_portalLocations;
            m_pProfile->SaveSettings();
        }
        // seedGiven tells the match whether change.settings.seed holds a parsed seed.
        change.seedGiven = ParseMatchSeed(m_seedText, change.settings.seed);
    }

    void GameSettingsLayer::SetSeedText(const char* text)
    {
        // Cut to the buffer's 15 characters plus the terminator.
        std::snprintf(m_seedText, sizeof m_seedText, "%s", text);
    }

    bool GameSettingsLayer::SeedIsValid() const
    {
        unsigned seed = 0;
        // An empty field counts as valid, because it asks for a new seed.
        return m_seedText[0] == '\0' || ParseMatchSeed(m_seedText, seed);
    }

    // Drawn inside the red style: an inactive portal swaps in the grey one for its button only.
    void GameSettingsLayer::PortalButton(int portal)
    {
        // Portal 5 gives bit 16, the default m_portalLocations, so only P5 starts active. A click
        // flips the bit with XOR.
        const int bit = 1 << (portal - 1);
        const bool active = (m_portalLocations & bit) != 0;
        // The style follows the state before the click, so a toggled button keeps its old colours
        // until the next frame, and the push and pop always pair.
        if (!active)
            PushStyle(s_greyStyle);
        if (ImGui::Button(s_portalLabels[portal - 1], Scaled(GridButtonSide, GridButtonSide)))
            m_portalLocations ^= bit;
        if (!active)
            PopStyle();
    }

    void GameSettingsLayer::Render(float)
    {
        BeginMenuWindow("GameSettingMenu", 210.0f, 300.0f);

        ImGui::Text("Game Settings:");
        for (const MatchLength& length : MatchLengths)
            ImGui::RadioButton(length.label, &m_winCondition, length.winCondition);
        MenuSeparator();

        // The grid is the map seen from above, the core in the middle.
        PushStyle(s_redStyle);
        ImGui::Text("Select the active portals:");
        PortalButton(1);
        ImGui::SameLine(0.0f, -1.0f);
        PortalButton(2);
        ImGui::SameLine(0.0f, -1.0f);
        PortalButton(3);
        ImGui::Spacing();
        PortalButton(4);
        ImGui::SameLine(0.0f, -1.0f);
        // The core button is drawn outside the red style, and clicking it changes nothing.
        PopStyle();
        ImGui::Button("C", Scaled(GridButtonSide, GridButtonSide));
        PushStyle(s_redStyle);
        ImGui::SameLine(0.0f, -1.0f);
        PortalButton(5);
        ImGui::Spacing();
        PortalButton(6);
        ImGui::SameLine(0.0f, -1.0f);
        PortalButton(7);
        ImGui::SameLine(0.0f, -1.0f);
        PortalButton(8);
        PopStyle();

        // A seed a friend shares gives their match; empty plays a new one.
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Seed:");
        ImGui::SameLine(0.0f, -1.0f);
        ImGui::SetNextItemWidth(-1.0f);
        // CharsDecimal limits which characters can be typed but not how many digits, so the text
        // is still checked by SeedIsValid below.
        ImGui::InputTextWithHint("##seed", "a new one", m_seedText, sizeof m_seedText,
                                 ImGuiInputTextFlags_CharsDecimal);
        const bool seedValid = SeedIsValid();
        if (!seedValid)
            ImGui::TextUnformatted("A seed is a whole number\nfrom 0 to 4294967295");

        const bool canStart = m_portalLocations != 0 && seedValid;
        if (m_portalLocations == 0)
            ImGui::Text("You need to select at least\n1 portal to start the game");
        MenuSeparator();

        const ImVec2 buttonSize = Scaled(200.0f, 40.0f);
        if (!canStart)
            PushStyle(s_greyStyle);
        // The grey button still takes clicks. The && canStart drops them while no portal is active
        // or the seed is invalid.
        if (ImGui::Button("Start Game", buttonSize) && canStart)
            m_pLayerState->SetState(Game);
        if (!canStart)
            PopStyle();
        if (ImGui::Button("Go Back", buttonSize) || BackPressed())
            m_pLayerState->SetState(MainMenu);

        ImGui::End();
    }
}
