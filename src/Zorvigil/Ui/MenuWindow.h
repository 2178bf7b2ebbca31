#pragma once

#include "Engine/InterfaceScale.h"
#include "Zorvigil/Controls/InputKeys.h"
#include "Zorvigil/Match/MatchResults.h"

#include <imgui.h>

namespace Zorva
{
    // No title bar, no move, no scrollbar, auto-resize, no saved settings, no bring-to-front.
    constexpr ImGuiWindowFlags MenuWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysAutoResize |
                                                 ImGuiWindowFlags_NoSavedSettings |
                                                 ImGuiWindowFlags_NoBringToFrontOnFocus;
    static_assert(MenuWindowFlags == 0x214D);

    // Opens a menu window centred for its nominal size (pixels at 100 %, scaled here); the real
    // size follows the content.
    // The nominal size is also the window's size in its very first frame, so the library does
    // not hide it that frame while it measures the content (a menu would flash empty). A window
    // that would reach past the display's bottom or right edge moves in just enough to fit.
    // `left`: the window starts no further left than this (a panel beside it). Always pair with
    // ImGui::End().
    inline void BeginMenuWindow(const char* name, float width, float height, float left = 0.0f)
    {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        width = Scaled(width);
        height = Scaled(height);
        const float centred = (display.x - width) / 2.0f;
        const ImVec2 nominal(centred < left ? left : centred, (display.y - height) / 2.0f);
        ImGui::SetNextWindowPos(nominal, 0, ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_FirstUseEver);
        ImGui::Begin(name, nullptr, MenuWindowFlags);
        const ImVec2 size = ImGui::GetWindowSize();
        ImVec2 fitted = nominal;
        if (fitted.x + size.x > display.x)
            fitted.x = display.x - size.x;
        if (fitted.y + size.y > display.y)
            fitted.y = display.y - size.y;
        fitted.x = fitted.x < 0.0f ? 0.0f : fitted.x;
        fitted.y = fitted.y < 0.0f ? 0.0f : fitted.y;
        if (fitted.x != nominal.x || fitted.y != nominal.y)
            ImGui::SetWindowPos(fitted);
    }

    // The menus answer the keyboard (arrows, Space or Enter, Escape) and the gamepad (d-pad, A,
    // B) as well as the mouse; the focused item wears a bright frame.
    inline void EnableMenuNavigation()
    {
        if (ImGui::GetCurrentContext() == nullptr)
            return;
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
        ImGui::GetStyle().Colors[ImGuiCol_NavHighlight] = ImVec4(1.0f, 0.85f, 0.25f, 1.0f);
    }

    // Escape or the gamepad's B went down in this frame: a menu's way back. Escape is read as
    // a key, since keyboard navigation turned on under a held Escape (the match's pause key)
    // would report it as freshly pressed.
    inline bool BackPressed()
    {
        const ImGuiIO& io = ImGui::GetIO();
        constexpr int Escape = InputKeys::Escape;
        const bool padB = io.NavInputs[ImGuiNavInput_Cancel] > 0.0f &&
                          io.NavInputsDownDuration[ImGuiNavInput_Cancel] == 0.0f && !io.KeysDown[Escape];
        return padB || ImGui::IsKeyPressed(Escape, false);
    }

    // The first arrow or d-pad press in a menu shows the focus; Enter presses the focused item
    // as Space does (the library gives Enter to text fields only). Runs after the frame has
    // started and before any widget.
    void UpdateMenuNavigation();

    // Shows the navigation focus at once, as after a d-pad press (a window opened by a button).
    void ShowNavigationFocus();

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
    // `ending` completes "You had ... coins when you ...". `cause`, when given, says what ended
    // the match, under the heading. `extraLine`, when given, follows the figures. True when the
    // player asks to go back. `left` as for BeginMenuWindow. With `pPlayAgain`, "Play this match
    // again" follows the way back and sets it when pressed; `footerLine`, when given, ends the window.
    inline bool DrawMatchResults(const char* heading, const char* ending, const MatchResults& results,
                                 const char* extraLine = nullptr, float left = 0.0f, const char* cause = nullptr,
                                 bool* pPlayAgain = nullptr, const char* footerLine = nullptr)
    {
        BeginMenuWindow("GameOverMenu", 310.0f, 190.0f, left);
        ImGui::TextUnformatted(heading);
        MenuSeparator();
        if (cause)
            ImGui::TextUnformatted(cause);
        ImGui::Text("You have reached wave %i", results.maxWave);
        ImGui::Text("You had %0.2f coins when you %s", results.coins, ending);
        ImGui::Text("You have earned %0.0f coins for kills", results.coinsEarned);
        ImGui::Text("You have placed %i towers in total", results.towers);
        if (extraLine)
            ImGui::TextUnformatted(extraLine);
        MenuSeparator();
        const bool goBack = ImGui::Button("Go back to main menu", Scaled(300.0f, 40.0f));
        if (pPlayAgain != nullptr)
            *pPlayAgain = ImGui::Button("Play this match again", Scaled(300.0f, 40.0f));
        if (footerLine)
            ImGui::TextUnformatted(footerLine);
        ImGui::End();
        return goBack;
    }
}
