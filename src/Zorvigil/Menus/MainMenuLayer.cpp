#include "MainMenuLayer.h"

#include "Engine/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Window.h"
#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/Entities/MatchLengths.h"
#include "Zorvigil/Layers/LayerState.h"

#include "TitleText.h"

#include <imgui_internal.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace Zorva
{
    namespace
    {
        constexpr float MenuWidth = 310.0f;
        // Five button rows of 80 pixels and the item spacing: the title keeps its room above
        // on an 800 x 600 display.
        constexpr float MenuHeight = 423.0f;
        constexpr const char* Title = "ZORVIGIL";
        constexpr const char* Subtitle = "Guard the core. Hold the portals.";
        constexpr unsigned int SubtitlePlateColour = 0xC0140A0A; // dark blue-black, 75 % opaque
        constexpr float ButtonWidth = 300.0f;
        constexpr float ButtonHeight = 80.0f;
        // With "Continue" and its two lines over them, six rows this high leave the title its
        // room on 800 x 600 too.
        constexpr float ContinueButtonHeight = 64.0f;
        // Of each frame while "Continue" restores the kept match: the menu still draws at 30 frames
        // a second or more, and the restore takes little longer than in one go.
        constexpr double ContinueSliceMs = 25.0;
    }

    MainMenuLayer::MainMenuLayer(LayerState* pLayerState, Application* pApplication, const Resources* pResources)
        : Layer(pLayerState), m_pApplication(pApplication), m_pResources(pResources)
    {
    }

    void MainMenuLayer::Enter(const LayerSwitch&)
    {
        Log(nullptr, "Switched to MainMenuLayer");
        EnableMenuNavigation();
        m_askingNewMatch = false;
        m_continuing = false;
        m_daily = DailyChallengeAt(m_fixedTime != 0 ? m_fixedTime : std::time(nullptr));
        const int waves = m_daily.settings.winCondition;
        const int portals = std::popcount(static_cast<unsigned>(m_daily.settings.portalLocations));
        // One id whatever the day's figures.
        m_dailyLabel = "Daily challenge: " + std::to_string(waves) + " waves, " + std::to_string(portals) +
                       " portals###daily";
        SavedMatchSummary saved;
        m_hasSavedMatch = m_pSavedMatch != nullptr && m_pSavedMatch->FindSavedMatch(saved);
        if (!m_hasSavedMatch)
            return;
        char length[32];
        if (saved.winCondition == MatchLength::Endless)
            std::snprintf(length, sizeof length, "Endless");
        else
            std::snprintf(length, sizeof length, "%d waves", saved.winCondition);
        const int64_t seconds = saved.steps / 60;
        char line[64];
        std::snprintf(line, sizeof line, "%s, %d portal%s", length, saved.portals, saved.portals == 1 ? "" : "s");
        m_continueLines[0] = line;
        if (seconds >= 3600)
            std::snprintf(line, sizeof line, "Wave %d, %" PRId64 ":%02" PRId64 ":%02" PRId64 " played", saved.wave,
                          seconds / 3600, seconds / 60 % 60, seconds % 60);
        else
            std::snprintf(line, sizeof line, "Wave %d, %" PRId64 ":%02" PRId64 " played", saved.wave, seconds / 60,
                          seconds % 60);
        m_continueLines[1] = line;
        Log(nullptr, "Continue offers a match: %s, %s", m_continueLines[0].c_str(), m_continueLines[1].c_str());
    }

    void MainMenuLayer::Leave(LayerSwitch& change)
    {
        if (change.to != Game)
            return;
        change.settings = m_daily.settings;
        change.seedGiven = true;
    }

    float MainMenuLayer::MenuWindowHeight() const
    {
        if (!m_hasSavedMatch)
            return MenuHeight;
        // At 100 %, as BeginMenuWindow takes it.
        const float spacing = ImGui::GetStyle().ItemSpacing.y / UiScale();
        return MenuHeight - 5.0f * (ButtonHeight + spacing) + 6.0f * (ContinueButtonHeight + spacing) +
               2.0f * ImGui::GetTextLineHeightWithSpacing() / UiScale();
    }

    float MainMenuLayer::RowHeight() const { return Scaled(m_hasSavedMatch ? ContinueButtonHeight : ButtonHeight); }

    void MainMenuLayer::DrawContinue()
    {
        ImGui::BeginDisabled(m_continuing);
        const bool chosen = ImGui::Button("Continue", ImVec2(Scaled(ButtonWidth), RowHeight()));
        ImGui::EndDisabled();
        if (chosen)
        {
            m_continuing = m_pSavedMatch->BeginContinue();
            m_continueFraction = 0.0f;
            if (!m_continuing)
                m_hasSavedMatch = false;
        }
        if (m_continuing)
        {
            // In the room of the two lines it stands for.
            const ImGuiStyle& style = ImGui::GetStyle();
            const float height = 2.0f * ImGui::GetTextLineHeightWithSpacing() - style.ItemSpacing.y;
            char label[48];
            std::snprintf(label, sizeof label, "Restoring the match: %d %%", static_cast<int>(m_continueFraction * 100.0f));
            ImGui::ProgressBar(m_continueFraction, ImVec2(Scaled(ButtonWidth), height), label);
            return;
        }
        for (const std::string& line : m_continueLines)
        {
            const float width = ImGui::CalcTextSize(line.c_str()).x;
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::fmax(0.0f, (Scaled(ButtonWidth) - width) / 2.0f));
            ImGui::TextUnformatted(line.c_str());
        }
    }

    void MainMenuLayer::DrawNewMatchQuestion()
    {
        ImGui::TextUnformatted("A match is kept to continue:");
        for (const std::string& line : m_continueLines)
            ImGui::BulletText("%s", line.c_str());
        ImGui::TextUnformatted("A new match replaces it.");
        MenuSeparator();
        const ImVec2 buttonSize = Scaled(ButtonWidth, ButtonHeight / 2.0f);
        if (ImGui::Button("Start a new match", buttonSize))
        {
            m_askingNewMatch = false;
            m_pLayerState->SetState(GameSettings);
        }
        // The keys land on the choice that loses nothing.
        if (!m_questionFocused)
        {
            ImGui::SetFocusID(ImGui::GetID("Keep it"), ImGui::GetCurrentWindow());
            m_questionFocused = true;
        }
        if (ImGui::Button("Keep it", buttonSize) || BackPressed())
            m_askingNewMatch = false;
    }

    void MainMenuLayer::DrawTitle()
    {
        // Between the top of the display and the menu, as large as fits there.
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        const float menuTop = (display.y - Scaled(MenuWindowHeight())) / 2.0f;
        const float lineHeight = ImGui::GetTextLineHeight();
        // Under the title: a line's gap, the subtitle and its plate's margins.
        const float pad = std::floor(lineHeight * 0.4f);
        const float below = 2.0f * lineHeight + 2.0f * pad;
        const float room = menuTop - below;
        float cell = std::floor(std::fmin(room / 10.0f, display.x * 0.7f / BlockTitleWidth(Title)));
        if (cell < 3.0f)
            return; // no room above the menu
        cell = std::fmin(cell, Scaled(16.0f));
        ImDrawList* pDrawList = ImGui::GetBackgroundDrawList();
        const float titleHeight = 7.0f * cell;
        const float top = std::floor((menuTop - titleHeight - below) / 2.0f);
        DrawBlockTitle(pDrawList, Title, display.x / 2.0f, top, cell);
        const ImVec2 size = ImGui::CalcTextSize(Subtitle);
        const ImVec2 at(std::floor((display.x - size.x) / 2.0f), top + titleHeight + lineHeight);
        // A dark plate behind the line: a bright portal turning behind thin text would wash it out.
        pDrawList->AddRectFilled(ImVec2(at.x - 2.0f * pad, at.y - pad), ImVec2(at.x + size.x + 2.0f * pad, at.y + size.y + pad),
                                 SubtitlePlateColour, pad);
        pDrawList->AddText(ImVec2(at.x + 1.0f, at.y + 1.0f), IM_COL32(0, 0, 0, 255), Subtitle);
        pDrawList->AddText(at, IM_COL32(220, 230, 255, 255), Subtitle);
    }

    void MainMenuLayer::RenderBackdrop(float dt)
    {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        if (m_pResources != nullptr && m_pApplication != nullptr && m_pApplication->GetGraphicsEngine() != nullptr)
            m_backdrop.Render(m_pApplication->GetGraphicsEngine(), *m_pResources, dt, display.x, display.y);
    }

    void MainMenuLayer::ContinueRestoring()
    {
        switch (m_pSavedMatch->ContinueFor(ContinueSliceMs, m_continueFraction))
        {
        case SavedMatchOffer::Progress::Playing:
            return;
        case SavedMatchOffer::Progress::Done:
            // Restored paused: the pause menu opens over it, as the player left it.
            m_continuing = false;
            m_pLayerState->SetState(Pause);
            return;
        case SavedMatchOffer::Progress::Failed:
            m_continuing = false;
            m_hasSavedMatch = false;
            return;
        }
    }

    void MainMenuLayer::Render(float dt)
    {
        if (m_continuing)
            ContinueRestoring();
        RenderBackdrop(dt);
        DrawTitle();

        const ImVec2 buttonSize(Scaled(ButtonWidth), RowHeight());
        BeginMenuWindow("MainMenu", MenuWidth, MenuWindowHeight());
        if (m_askingNewMatch)
        {
            DrawNewMatchQuestion();
            ImGui::End();
            return;
        }
        if (m_hasSavedMatch)
            DrawContinue();
        // Nothing else to choose while the kept match is restored.
        ImGui::BeginDisabled(m_continuing);
        if (ImGui::Button("Start Game", buttonSize))
        {
            m_askingNewMatch = m_hasSavedMatch;
            m_questionFocused = false;
            if (!m_askingNewMatch)
                m_pLayerState->SetState(GameSettings);
        }
        // The records share the replays' row, so no other button moves.
        const ImVec2 halfSize((buttonSize.x - ImGui::GetStyle().ItemSpacing.x) / 2.0f, buttonSize.y);
        if (ImGui::Button("Replays", halfSize))
            m_pLayerState->SetState(ReplayList);
        ImGui::SameLine();
        if (ImGui::Button("Records", halfSize))
            m_pLayerState->SetState(Records);
        if (ImGui::Button("Options", buttonSize))
            m_pLayerState->SetState(Options);
        if (ImGui::Button("Credits", buttonSize))
            m_pLayerState->SetState(Credits);
        // Closing the window ends the frame loop after this frame, then the normal shut-down runs.
        if (ImGui::Button("Quit Game", buttonSize) && m_pApplication && m_pApplication->GetWindow())
            m_pApplication->GetWindow()->RequestClose();
        // Below the others, so their places stay; the same match on every machine today.
        MenuSeparator();
        if (ImGui::Button(m_dailyLabel.empty() ? "Daily challenge###daily" : m_dailyLabel.c_str(), Scaled(ButtonWidth, 0.0f)))
            m_pLayerState->SetState(Game);
        if (!m_dailyBestLine.empty())
            ImGui::TextUnformatted(m_dailyBestLine.c_str());
        ImGui::EndDisabled();
        ImGui::End();
    }
}
