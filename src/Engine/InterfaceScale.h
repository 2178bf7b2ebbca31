#pragma once

// The user interface's scale: the library's default font rasterised at the scaled size (sharp,
// unlike a stretched texture) and every size of the style scaled with it. Sizes the game gives
// in pixels at 100 % go through Scaled(), so a window keeps its proportions at any scale.

#include <imgui.h>

#include <cmath>

namespace Zorva
{
    // The default font's size at 100 %.
    constexpr float BaseFontPixels = 13.0f;
    constexpr float MinUiScale = 0.5f;
    constexpr float MaxUiScale = 3.0f;

    // The scale for a setting in percent. 0 ("Monitor") takes the monitor's content scale, but
    // never less than a quarter step per 1080 rows of the window: a monitor that reports no
    // scale would leave 13-pixel text on a 4K display.
    inline float ChooseUiScale(int percent, float contentScale, float windowHeight)
    {
        float scale = percent / 100.0f;
        if (percent <= 0)
        {
            const float byHeight = std::floor(windowHeight / 1080.0f * 4.0f) / 4.0f;
            scale = std::fmax(std::isfinite(contentScale) ? contentScale : 1.0f, std::fmax(byHeight, 1.0f));
        }
        return std::fmin(std::fmax(scale, MinUiScale), MaxUiScale);
    }

    // The scale in force: the default font's size over its size at 100 % (the library adds
    // that font itself when none was given).
    inline float UiScale()
    {
        const ImFontAtlas* pFonts = ImGui::GetIO().Fonts;
        if (pFonts == nullptr || pFonts->ConfigData.empty())
            return 1.0f;
        return pFonts->ConfigData[0].SizePixels / BaseFontPixels;
    }

    inline float Scaled(float pixels) { return pixels * UiScale(); }
    inline ImVec2 Scaled(float x, float y)
    {
        const float scale = UiScale();
        return ImVec2(x * scale, y * scale);
    }

    // Rebuilds the font atlas and the style's sizes for `scale`, keeping the style's colours.
    // Between frames only; the renderer uploads the font texture again afterwards.
    inline void ApplyUiScale(float scale)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.Fonts->Clear();
        ImFontConfig font;
        // Whole pixels: a fractional size puts every line of text between pixel rows.
        font.SizePixels = std::round(BaseFontPixels * scale);
        io.Fonts->AddFontDefault(&font);
        ImGuiStyle& style = ImGui::GetStyle();
        ImGuiStyle sized;
        for (int i = 0; i < ImGuiCol_COUNT; ++i)
            sized.Colors[i] = style.Colors[i];
        sized.ScaleAllSizes(font.SizePixels / BaseFontPixels);
        style = sized;
    }
}
