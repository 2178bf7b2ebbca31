/*
 * Draws small ImGui charts of values per slot. DrawChart draws the legend, then scales the y axis
 * to a rounded ceiling of the largest value. It reserves an invisible button as the hover area and
 * paints grid, bars, lines, markers, slot labels and a tooltip into the window draw list. Each
 * series points at a vector read by slot index, so every vector must hold at least as many values
 * as there are slots. Bars of all bar series share one group per slot and are drawn before the
 * lines.
 */
#include "ChartKit.h"

#include "Engine/InterfaceScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zorva::Charts
{
    namespace
    {
        constexpr ImU32 Outline = IM_COL32(0, 0, 0, 200);
        constexpr ImU32 PlotBack = IM_COL32(255, 255, 255, 12);
        constexpr ImU32 GridLine = IM_COL32(255, 255, 255, 48);
        constexpr ImU32 HoverBand = IM_COL32(255, 255, 255, 36);
    }

    void FormatFigure(char* buffer, size_t size, float value)
    {
        // Whole numbers below 1e9 print without decimals: 12 gives "12", 12.5 gives "12.50".
        if (value == std::floor(value) && std::fabs(value) < 1e9f)
            std::snprintf(buffer, size, "%.0f", value);
        else
            std::snprintf(buffer, size, "%.2f", value);
    }

    float NiceCeiling(float v)
    {
        // The negated test also catches zero, negatives and NaN; a top of at least 1 keeps the
        // later division by top safe.
        if (!(v > 1.0f))
            return 1.0f;
        const float power = std::pow(10.0f, std::floor(std::log10(v)));
        const float f = v / power;
        // E.g. 370: power 100, f 3.7, rounded to 5, top 500; 1.2 gives 2.
        const float nice = f <= 1.0f ? 1.0f : f <= 2.0f ? 2.0f : f <= 5.0f ? 5.0f : 10.0f;
        return nice * power;
    }

    void DrawMarker(ImDrawList* pDraw, ImVec2 c, float r, Marker marker, ImU32 colour)
    {
        switch (marker)
        {
        case Marker::Circle:
            // Each marker is drawn one pixel larger in the outline colour first, then filled on
            // top.
            pDraw->AddCircleFilled(c, r + 1.0f, Outline, 12);
            pDraw->AddCircleFilled(c, r, colour, 12);
            break;
        case Marker::Square:
            pDraw->AddRectFilled(ImVec2(c.x - r - 1.0f, c.y - r - 1.0f), ImVec2(c.x + r + 1.0f, c.y + r + 1.0f), Outline);
            pDraw->AddRectFilled(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r), colour);
            break;
        case Marker::Triangle:
        {
            const float o = r + 1.5f;
            pDraw->AddTriangleFilled(ImVec2(c.x, c.y - o), ImVec2(c.x + o, c.y + o * 0.8f), ImVec2(c.x - o, c.y + o * 0.8f),
                                     Outline);
            pDraw->AddTriangleFilled(ImVec2(c.x, c.y - r), ImVec2(c.x + r, c.y + r * 0.8f), ImVec2(c.x - r, c.y + r * 0.8f),
                                     colour);
            break;
        }
        case Marker::Diamond:
            pDraw->AddQuadFilled(ImVec2(c.x, c.y - r - 1.5f), ImVec2(c.x + r + 1.5f, c.y), ImVec2(c.x, c.y + r + 1.5f),
                                 ImVec2(c.x - r - 1.5f, c.y), Outline);
            pDraw->AddQuadFilled(ImVec2(c.x, c.y - r), ImVec2(c.x + r, c.y), ImVec2(c.x, c.y + r), ImVec2(c.x - r, c.y),
                                 colour);
            break;
        }
    }

    void DrawLegend(const Series* pSeries, int count)
    {
        const float h = ImGui::GetTextLineHeight();
        const float swatch = h * 1.8f;
        for (int s = 0; s < count; ++s)
        {
            const Series& series = pSeries[s];
            if (s > 0)
                ImGui::SameLine(0.0f, h * 1.2f);
            const ImVec2 p = ImGui::GetCursorScreenPos();
            ImGui::Dummy(ImVec2(swatch, h));
            ImDrawList* pDraw = ImGui::GetWindowDrawList();
            const ImVec2 c(p.x + swatch * 0.5f, p.y + h * 0.5f);
            // A bar series shows a short bar with its marker at the top; a line series shows a
            // line with its marker in the middle.
            if (series.bars)
                pDraw->AddRectFilled(ImVec2(c.x - h * 0.35f, p.y + 1.0f), ImVec2(c.x + h * 0.35f, p.y + h), series.colour);
            else
                pDraw->AddLine(ImVec2(p.x, c.y), ImVec2(p.x + swatch, c.y), series.colour, 2.0f);
            DrawMarker(pDraw, series.bars ? ImVec2(c.x, p.y + 2.0f) : c, 3.5f, series.marker, series.colour);
            ImGui::SameLine(0.0f, 4.0f);
            ImGui::TextUnformatted(series.label);
        }
    }

    void DrawChart(const char* id, const std::vector<int>& slots, SlotTitle title, const Series* pSeries,
                   int seriesCount, float plotHeight)
    {
        const int count = static_cast<int>(slots.size());
        DrawLegend(pSeries, seriesCount);
        // With no slots only the legend is drawn and no hover area is reserved.
        if (count == 0)
            return;

        float maxValue = 0.0f;
        int barSeries = 0;
        for (int s = 0; s < seriesCount; ++s)
        {
            for (float v : *pSeries[s].pValues)
                maxValue = std::max(maxValue, v);
            // Counts bar series, so the group width can be split into one lane each.
            barSeries += pSeries[s].bars ? 1 : 0;
        }
        const float top = NiceCeiling(maxValue);
        char topText[32], midText[32];
        FormatFigure(topText, sizeof(topText), top);
        FormatFigure(midText, sizeof(midText), top / 2.0f);

        const float lineHeight = ImGui::GetTextLineHeight();
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const float width = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
        // Room for the widest figure of the axis ("0.5" under a top of "1").
        const float axisWidth =
            std::max(ImGui::CalcTextSize(topText).x, ImGui::CalcTextSize(midText).x) + Scaled(6.0f);
        // Half a line of headroom keeps the top figure, centred on the top grid line, inside the
        // chart.
        const ImVec2 plotMin(origin.x + axisWidth, origin.y + lineHeight * 0.5f);
        const ImVec2 plotMax(origin.x + width, origin.y + plotHeight);
        // Covers the plot and the label row under it, and supplies the hover test.
        ImGui::InvisibleButton(id, ImVec2(width, plotHeight + lineHeight + 2.0f));
        const bool hovered = ImGui::IsItemHovered();

        ImDrawList* pDraw = ImGui::GetWindowDrawList();
        const ImU32 textColour = ImGui::GetColorU32(ImGuiCol_Text);
        const float plotH = plotMax.y - plotMin.y;
        // Values outside 0 ... top are drawn at the bottom or top edge.
        auto yOf = [&](float v) { return plotMax.y - std::clamp(v / top, 0.0f, 1.0f) * plotH; };

        pDraw->AddRectFilled(plotMin, plotMax, PlotBack);
        const float gridValues[] = {0.0f, top / 2.0f, top};
        const char* gridTexts[] = {"0", midText, topText};
        for (int g = 0; g < 3; ++g)
        {
            const float y = yOf(gridValues[g]);
            pDraw->AddLine(ImVec2(plotMin.x, y), ImVec2(plotMax.x, y), GridLine);
            const ImVec2 size = ImGui::CalcTextSize(gridTexts[g]);
            pDraw->AddText(ImVec2(plotMin.x - Scaled(4.0f) - size.x, y - size.y * 0.5f), textColour, gridTexts[g]);
        }

        const float slot = (plotMax.x - plotMin.x) / static_cast<float>(count);
        int hoveredIndex = -1;
        if (hovered)
        {
            const float mx = ImGui::GetIO().MousePos.x;
            // E.g. a 300 px plot with 10 slots has 30 px slots; a mouse 95 px in picks slot 3; the
            // clamp covers the axis margin and the edges.
            hoveredIndex = std::clamp(static_cast<int>(std::floor((mx - plotMin.x) / slot)), 0, count - 1);
            const float x0 = plotMin.x + slot * static_cast<float>(hoveredIndex);
            pDraw->AddRectFilled(ImVec2(x0, plotMin.y), ImVec2(x0 + slot, plotMax.y), HoverBand);
        }

        // Bars first, so lines and markers stay on top.
        const float groupWidth = slot * 0.76f;
        // E.g. 30 px slots with two bar series: group 22.8 px, each bar 11.4 px with a 1 px gap.
        const float barWidth = barSeries > 0 ? groupWidth / static_cast<float>(barSeries) : 0.0f;
        const float gap = barWidth > 4.0f ? 1.0f : 0.0f;
        const float markerSize = std::clamp(slot * 0.16f, 2.0f, 4.0f);
        int bar = 0;
        for (int s = 0; s < seriesCount; ++s)
        {
            const Series& series = pSeries[s];
            if (!series.bars)
                continue;
            for (int i = 0; i < count; ++i)
            {
                const float v = (*series.pValues)[static_cast<size_t>(i)];
                const float x0 = plotMin.x + slot * static_cast<float>(i) + (slot - groupWidth) * 0.5f +
                                 barWidth * static_cast<float>(bar);
                // Zero and negative values draw no bar.
                if (v > 0.0f)
                {
                    pDraw->AddRectFilled(ImVec2(x0, yOf(v)), ImVec2(x0 + barWidth - gap, plotMax.y), series.colour);
                    if (barWidth >= 6.0f)
                        DrawMarker(pDraw, ImVec2(x0 + (barWidth - gap) * 0.5f, yOf(v)), markerSize, series.marker,
                                   series.colour);
                }
            }
            // Advanced only for bar series, so each takes its own lane within the group.
            ++bar;
        }
        for (int s = 0; s < seriesCount; ++s)
        {
            const Series& series = pSeries[s];
            if (series.bars)
                continue;
            const std::vector<float>& values = *series.pValues;
            auto pointOf = [&](int i) {
                return ImVec2(plotMin.x + slot * (static_cast<float>(i) + 0.5f), yOf(values[static_cast<size_t>(i)]));
            };
            // Lines join the centres of neighbouring slots.
            for (int i = 1; i < count; ++i)
                pDraw->AddLine(pointOf(i - 1), pointOf(i), series.colour, 2.0f);
            for (int i = 0; i < count; ++i)
                if (slot >= 7.0f || i == hoveredIndex || count == 1)
                    DrawMarker(pDraw, pointOf(i), i == hoveredIndex ? markerSize + 1.5f : markerSize, series.marker,
                               series.colour);
        }

        // Wave numbers under their slots, as many as fit side by side.
        const float labelWidth = ImGui::CalcTextSize("00").x + 8.0f;
        // E.g. labels 24 px wide over 10 px slots: every third slot is labelled.
        const int every = std::max(1, static_cast<int>(std::ceil(labelWidth / slot)));
        for (int i = 0; i < count; i += every)
        {
            char label[16];
            std::snprintf(label, sizeof(label), "%d", slots[static_cast<size_t>(i)]);
            const ImVec2 size = ImGui::CalcTextSize(label);
            pDraw->AddText(ImVec2(plotMin.x + slot * (static_cast<float>(i) + 0.5f) - size.x * 0.5f, plotMax.y + 2.0f),
                           textColour, label);
        }

        if (hoveredIndex >= 0)
        {
            ImGui::BeginTooltip();
            char heading[64];
            // The caller's title function writes the heading for the hovered slot's number.
            title(slots[static_cast<size_t>(hoveredIndex)], heading, sizeof(heading));
            ImGui::TextUnformatted(heading);
            for (int s = 0; s < seriesCount; ++s)
            {
                char figure[32];
                FormatFigure(figure, sizeof(figure), (*pSeries[s].pValues)[static_cast<size_t>(hoveredIndex)]);
                ImGui::Text("%s: %s", pSeries[s].label, figure);
            }
            ImGui::EndTooltip();
        }
    }
}
