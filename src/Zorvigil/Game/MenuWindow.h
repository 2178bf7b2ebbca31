#pragma once

#include "MatchResults.h"

#include <imgui.h>

namespace Zorva
{
    // No title bar, no move, no scrollbar, auto-resize, no saved settings, no bring-to-front.
    constexpr ImGuiWindowFlags MenuWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysAutoResize |
                                                 ImGuiWindowFlags_NoSavedSettings |
                                                 ImGuiWindowFlags_NoBringToFrontOnFocus;
    static_assert(MenuWindowFlags == 0x214D);

    // Opens a menu window centred for its nominal size; the real size follows the content.
    // Always pair with ImGui::End().
    inline void BeginMenuWindow(const char* name, float width, float height)
    {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2((display.x - width) / 2.0f, (display.y - height) / 2.0f), 0, ImVec2(0.0f, 0.0f));
        ImGui::Begin(name, nullptr, MenuWindowFlags);
    }

    inline void MenuSeparator()
    {
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
    }
}

namespace Zorva
{
    // Content shared by the game-over and victory screens, in the one "GameOverMenu" window.
    // `ending` completes "You had ... coins when you ...". `extraLine`, when given, follows the
    // figures. True when the player asks to go back.
    inline bool DrawMatchResults(const char* heading, const char* ending, const MatchResults& results,
                                 const char* extraLine = nullptr)
    {
        BeginMenuWindow("GameOverMenu", 310.0f, 190.0f);
        ImGui::TextUnformatted(heading);
        MenuSeparator();
        ImGui::Text("You have reached wave %i", results.maxWave);
        ImGui::Text("You had %0.2f coins when you %s", results.coins, ending);
        ImGui::Text("You have earned %0.0f coins in total", results.totalCoins);
        ImGui::Text("You have placed %i towers in total", results.towers);
        if (extraLine)
            ImGui::TextUnformatted(extraLine);
        MenuSeparator();
        const bool goBack = ImGui::Button("Go back to main menu", ImVec2(300.0f, 40.0f));
        ImGui::End();
        return goBack;
    }
}
