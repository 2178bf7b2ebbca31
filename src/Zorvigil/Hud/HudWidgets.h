#pragma once

// Small widgets shared by the game layer's windows: the heads-up display and the upgrade menu.

#include "HudLayout.h"
#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/Match/TowerShop.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace Zorva::HudWidgets
{
    inline const char* KindName(int kind)
    {
        const TowerKindInfo* pEntry = FindTowerKind(kind);
        return pEntry ? pEntry->name : "";
    }

    // Shots per second as the player reads them: 0.15 s -> 7.
    inline float FireRate(const TowerStats& stats)
    {
        return stats.fireInterval > 0.0f ? std::roundf(1.0f / stats.fireInterval) : 0.0f;
    }

    // `pivot`: the point of the window put at `position`, (0, 0) its top left, (1, 1) its bottom right.
    inline void BeginHudWindow(const char* name, ImVec2 position, ImVec2 pivot = ImVec2(0.0f, 0.0f))
    {
        ImGui::SetNextWindowPos(position, 0, pivot);
        ImGui::Begin(name, nullptr, MenuWindowFlags);
    }

    // A button that is drawn but does not buy. Pair with PopGreyedStyle.
    inline void PushGreyedStyle()
    {
        ImGui::PushID(1);
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.5f, 0.5f, 0.5f, 0.5f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.8f, 0.8f, 0.8f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.7f, 0.7f, 0.7f, 0.7f));
    }

    inline void PopGreyedStyle()
    {
        ImGui::PopStyleColor(3);
        ImGui::PopID();
    }

    struct BarBox
    {
        ImVec2 min;
        ImVec2 max;
    };

    // Label, then side by side a bar without the library's overlay; returns the bar's box.
    inline BarBox StatBar(const char* label, float fraction, ImVec2 size)
    {
        // Level with the text inside the bar, not with the bar's top edge.
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(label);
        ImGui::SameLine(0.0f, -1.0f);
        ImGui::ProgressBar(fraction, size, "");
        return BarBox{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    }

    // The library would move an overlay that does not fit beside the fill onto the fill
    // (yellow, or the upgrade's green), where white text is hard to read. It is drawn here
    // where the library would put it, with a dark shadow, after anything drawn over the bar.
    inline void BarOverlay(const BarBox& bar, float fraction, const char* overlay)
    {
        const ImGuiStyle& style = ImGui::GetStyle();
        const ImVec2 textSize = ImGui::CalcTextSize(overlay);
        const float fillEnd = bar.min.x + (bar.max.x - bar.min.x) * std::clamp(fraction, 0.0f, 1.0f);
        const float x = std::clamp(fillEnd + style.ItemSpacing.x, bar.min.x,
                                   std::max(bar.min.x, bar.max.x - textSize.x - style.ItemInnerSpacing.x));
        const float y = bar.min.y + (bar.max.y - bar.min.y - textSize.y) * 0.5f;
        ImDrawList* pDrawList = ImGui::GetWindowDrawList();
        pDrawList->PushClipRect(bar.min, bar.max, true);
        pDrawList->AddText(ImVec2(x + 1.0f, y + 1.0f), OverlayShadowColour, overlay);
        pDrawList->AddText(ImVec2(x, y), ImGui::GetColorU32(ImGuiCol_Text), overlay);
        pDrawList->PopClipRect();
    }
}
