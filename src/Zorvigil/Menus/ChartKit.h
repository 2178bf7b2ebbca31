#pragma once

// Charts drawn with the user-interface library's draw list into the current window: a legend,
// bars side by side and lines over a row of slots, markers told apart by shape, a band and a
// tooltip for the hovered slot. The figures are the caller's; the kit only draws them.

#include <imgui.h>

#include <cstddef>
#include <vector>

namespace Zorva::Charts
{
    // Told apart by shape and by place as well as by colour (the Okabe-Ito hues, which stay
    // apart for the common colour-vision deficiencies).
    enum class Marker
    {
        Circle,
        Square,
        Triangle,
        Diamond,
    };

    struct Series
    {
        const char* label;
        const std::vector<float>* pValues; // one value per slot
        ImU32 colour;
        Marker marker;
        bool bars;
    };

    constexpr ImU32 SkyBlue = IM_COL32(86, 180, 233, 255);
    constexpr ImU32 Yellow = IM_COL32(240, 228, 66, 255);
    constexpr ImU32 BluishGreen = IM_COL32(0, 178, 130, 255);
    constexpr ImU32 Orange = IM_COL32(230, 159, 0, 255);

    // Whole numbers as they are, anything else to the cent.
    void FormatFigure(char* buffer, size_t size, float value);
    // 1, 2 or 5 times a power of ten, at least v: a round top for the axis.
    float NiceCeiling(float v);
    void DrawMarker(ImDrawList* pDraw, ImVec2 c, float r, Marker marker, ImU32 colour);
    // One entry per series: a line or bar swatch with its marker, then its label.
    void DrawLegend(const Series* pSeries, int count);

    // The hovered slot's heading in the tooltip, from the slot's number.
    using SlotTitle = void (*)(int slot, char* buffer, size_t size);

    // Slots along the bottom, numbered by `slots`; bars side by side within a slot, lines through
    // the slots' middles. Hovering a slot shows its figures under its title.
    void DrawChart(const char* id, const std::vector<int>& slots, SlotTitle title, const Series* pSeries,
                   int seriesCount, float plotHeight);
}
