// [SECTION] Figures: the series and the table rows
// [SECTION] Charts: legend, bars, lines, markers, the hovered wave
// [SECTION] Tower table
// [SECTION] The panel

#include "MatchCharts.h"

#include "Engine/InterfaceScale.h"
#include "Zorvigil/Entities/TowerKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Zorva
{
    // [SECTION] Figures: the series and the table rows

    void WaveSeries::Fill(const MatchStatistics& statistics)
    {
        waves.clear();
        lives.clear();
        coinsHeld.clear();
        coinsEarned.clear();
        shipsDestroyed.clear();
        shipsReachedCore.clear();
        for (const WaveStatistics& wave : statistics.waves)
        {
            waves.push_back(wave.wave);
            lives.push_back(static_cast<float>(wave.lives));
            coinsHeld.push_back(wave.coinsHeld);
            coinsEarned.push_back(wave.coinsEarned);
            shipsDestroyed.push_back(static_cast<float>(wave.shipsDestroyed));
            shipsReachedCore.push_back(static_cast<float>(wave.shipsReachedCore));
        }
    }

    void FillTowerRows(const MatchStatistics& statistics, std::vector<TowerRow>& rows)
    {
        rows.clear();
        for (size_t i = 0; i < statistics.towers.size(); ++i)
        {
            const TowerStatistics& line = statistics.towers[i];
            TowerRow row;
            row.index = static_cast<int>(i);
            row.kind = line.kind;
            row.level = line.level;
            row.cell = line.cell;
            row.sold = line.sold;
            row.shots = line.shots;
            row.hits = line.hits;
            row.kills = line.kills;
            row.damage = line.damage;
            rows.push_back(row);
        }
    }

    namespace
    {
        const char* KindName(int kind)
        {
            const TowerKindInfo* pInfo = FindTowerKind(kind);
            return pInfo ? pInfo->name : "?";
        }

        // Negative, zero or positive as a comes before, with or after b in ascending order.
        int Compare(const TowerRow& a, const TowerRow& b, TowerColumn column)
        {
            auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
            switch (column)
            {
            case TowerColumn::Order:
            case TowerColumn::Count:
                return order(a.index, b.index);
            case TowerColumn::Kind:
            {
                const int byName = std::strcmp(KindName(a.kind), KindName(b.kind));
                // A sold tower after a standing one of its kind.
                return byName != 0 ? byName : order(a.sold, b.sold);
            }
            case TowerColumn::Level:
                return order(a.level, b.level);
            case TowerColumn::Shots:
                return order(a.shots, b.shots);
            case TowerColumn::Hits:
                return order(a.hits, b.hits);
            case TowerColumn::Destroyed:
                return order(a.kills, b.kills);
            case TowerColumn::Damage:
                return order(a.damage, b.damage);
            }
            return 0;
        }
    }

    void SortTowerRows(std::vector<TowerRow>& rows, TowerColumn column, bool ascending)
    {
        std::stable_sort(rows.begin(), rows.end(), [&](const TowerRow& a, const TowerRow& b) {
            const int c = Compare(a, b, column);
            if (c != 0)
                return ascending ? c < 0 : c > 0;
            return a.index < b.index;
        });
    }

    const char* TowerColumnName(TowerColumn column)
    {
        static constexpr const char* Names[] = {"#", "Kind", "Level", "Shots", "Hits", "Destroyed", "Damage"};
        const int i = static_cast<int>(column);
        return i >= 0 && i < static_cast<int>(TowerColumn::Count) ? Names[i] : "";
    }

    std::optional<GridCell> SelectedTowerCell(const MatchStatistics& statistics, const MatchChartsState& state)
    {
        if (state.selectedTower < 0 || static_cast<size_t>(state.selectedTower) >= statistics.towers.size())
            return std::nullopt;
        const TowerStatistics& line = statistics.towers[static_cast<size_t>(state.selectedTower)];
        if (line.sold)
            return std::nullopt;
        return line.cell;
    }

    // [SECTION] Charts: legend, bars, lines, markers, the hovered wave

    namespace
    {
        // Told apart by shape and by place as well as by colour (the Okabe-Ito hues, which
        // stay apart for the common colour-vision deficiencies).
        enum class Marker
        {
            Circle,
            Square,
            Triangle,
            Diamond,
        };

        struct ChartSeries
        {
            const char* label;
            const std::vector<float>* pValues;
            ImU32 colour;
            Marker marker;
            bool bars;
        };

        constexpr ImU32 SkyBlue = IM_COL32(86, 180, 233, 255);
        constexpr ImU32 Yellow = IM_COL32(240, 228, 66, 255);
        constexpr ImU32 BluishGreen = IM_COL32(0, 178, 130, 255);
        constexpr ImU32 Orange = IM_COL32(230, 159, 0, 255);
        constexpr ImU32 Outline = IM_COL32(0, 0, 0, 200);
        constexpr ImU32 PlotBack = IM_COL32(255, 255, 255, 12);
        constexpr ImU32 GridLine = IM_COL32(255, 255, 255, 48);
        constexpr ImU32 HoverBand = IM_COL32(255, 255, 255, 36);

        // Whole numbers as they are, anything else to the cent.
        void FormatFigure(char* buffer, size_t size, float value)
        {
            if (value == std::floor(value) && std::fabs(value) < 1e9f)
                std::snprintf(buffer, size, "%.0f", value);
            else
                std::snprintf(buffer, size, "%.2f", value);
        }

        // 1, 2 or 5 times a power of ten, at least v: a round top for the axis.
        float NiceCeiling(float v)
        {
            if (!(v > 1.0f))
                return 1.0f;
            const float power = std::pow(10.0f, std::floor(std::log10(v)));
            const float f = v / power;
            const float nice = f <= 1.0f ? 1.0f : f <= 2.0f ? 2.0f : f <= 5.0f ? 5.0f : 10.0f;
            return nice * power;
        }

        void DrawMarker(ImDrawList* pDraw, ImVec2 c, float r, Marker marker, ImU32 colour)
        {
            switch (marker)
            {
            case Marker::Circle:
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

        // One entry per series: a line or bar swatch with its marker, then its label.
        void DrawLegend(const ChartSeries* pSeries, int count)
        {
            const float h = ImGui::GetTextLineHeight();
            const float swatch = h * 1.8f;
            for (int s = 0; s < count; ++s)
            {
                const ChartSeries& series = pSeries[s];
                if (s > 0)
                    ImGui::SameLine(0.0f, h * 1.2f);
                const ImVec2 p = ImGui::GetCursorScreenPos();
                ImGui::Dummy(ImVec2(swatch, h));
                ImDrawList* pDraw = ImGui::GetWindowDrawList();
                const ImVec2 c(p.x + swatch * 0.5f, p.y + h * 0.5f);
                if (series.bars)
                    pDraw->AddRectFilled(ImVec2(c.x - h * 0.35f, p.y + 1.0f), ImVec2(c.x + h * 0.35f, p.y + h), series.colour);
                else
                    pDraw->AddLine(ImVec2(p.x, c.y), ImVec2(p.x + swatch, c.y), series.colour, 2.0f);
                DrawMarker(pDraw, series.bars ? ImVec2(c.x, p.y + 2.0f) : c, 3.5f, series.marker, series.colour);
                ImGui::SameLine(0.0f, 4.0f);
                ImGui::TextUnformatted(series.label);
            }
        }

        // Waves along the bottom, one slot each; bars side by side within a slot, lines through
        // the slots' middles. Hovering a slot shows that wave's figures.
        void DrawChart(const char* id, const std::vector<int>& waves, const ChartSeries* pSeries, int seriesCount,
                       float plotHeight)
        {
            const int count = static_cast<int>(waves.size());
            DrawLegend(pSeries, seriesCount);
            if (count == 0)
                return;

            float maxValue = 0.0f;
            int barSeries = 0;
            for (int s = 0; s < seriesCount; ++s)
            {
                for (float v : *pSeries[s].pValues)
                    maxValue = std::max(maxValue, v);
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
            const float axisWidth = std::max(ImGui::CalcTextSize(topText).x, ImGui::CalcTextSize(midText).x) +
                                    Scaled(6.0f);
            const ImVec2 plotMin(origin.x + axisWidth, origin.y + lineHeight * 0.5f);
            const ImVec2 plotMax(origin.x + width, origin.y + plotHeight);
            ImGui::InvisibleButton(id, ImVec2(width, plotHeight + lineHeight + 2.0f));
            const bool hovered = ImGui::IsItemHovered();

            ImDrawList* pDraw = ImGui::GetWindowDrawList();
            const ImU32 textColour = ImGui::GetColorU32(ImGuiCol_Text);
            const float plotH = plotMax.y - plotMin.y;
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
                hoveredIndex = std::clamp(static_cast<int>(std::floor((mx - plotMin.x) / slot)), 0, count - 1);
                const float x0 = plotMin.x + slot * static_cast<float>(hoveredIndex);
                pDraw->AddRectFilled(ImVec2(x0, plotMin.y), ImVec2(x0 + slot, plotMax.y), HoverBand);
            }

            // Bars first, so lines and markers stay on top.
            const float groupWidth = slot * 0.76f;
            const float barWidth = barSeries > 0 ? groupWidth / static_cast<float>(barSeries) : 0.0f;
            const float gap = barWidth > 4.0f ? 1.0f : 0.0f;
            const float markerSize = std::clamp(slot * 0.16f, 2.0f, 4.0f);
            int bar = 0;
            for (int s = 0; s < seriesCount; ++s)
            {
                const ChartSeries& series = pSeries[s];
                if (!series.bars)
                    continue;
                for (int i = 0; i < count; ++i)
                {
                    const float v = (*series.pValues)[static_cast<size_t>(i)];
                    const float x0 = plotMin.x + slot * static_cast<float>(i) + (slot - groupWidth) * 0.5f +
                                     barWidth * static_cast<float>(bar);
                    if (v > 0.0f)
                    {
                        pDraw->AddRectFilled(ImVec2(x0, yOf(v)), ImVec2(x0 + barWidth - gap, plotMax.y), series.colour);
                        if (barWidth >= 6.0f)
                            DrawMarker(pDraw, ImVec2(x0 + (barWidth - gap) * 0.5f, yOf(v)), markerSize, series.marker,
                                       series.colour);
                    }
                }
                ++bar;
            }
            for (int s = 0; s < seriesCount; ++s)
            {
                const ChartSeries& series = pSeries[s];
                if (series.bars)
                    continue;
                const std::vector<float>& values = *series.pValues;
                auto pointOf = [&](int i) {
                    return ImVec2(plotMin.x + slot * (static_cast<float>(i) + 0.5f), yOf(values[static_cast<size_t>(i)]));
                };
                for (int i = 1; i < count; ++i)
                    pDraw->AddLine(pointOf(i - 1), pointOf(i), series.colour, 2.0f);
                for (int i = 0; i < count; ++i)
                    if (slot >= 7.0f || i == hoveredIndex || count == 1)
                        DrawMarker(pDraw, pointOf(i), i == hoveredIndex ? markerSize + 1.5f : markerSize, series.marker,
                                   series.colour);
            }

            // Wave numbers under their slots, as many as fit side by side.
            const float labelWidth = ImGui::CalcTextSize("00").x + 8.0f;
            const int every = std::max(1, static_cast<int>(std::ceil(labelWidth / slot)));
            for (int i = 0; i < count; i += every)
            {
                char label[16];
                std::snprintf(label, sizeof(label), "%d", waves[static_cast<size_t>(i)]);
                const ImVec2 size = ImGui::CalcTextSize(label);
                pDraw->AddText(ImVec2(plotMin.x + slot * (static_cast<float>(i) + 0.5f) - size.x * 0.5f, plotMax.y + 2.0f),
                               textColour, label);
            }

            if (hoveredIndex >= 0)
            {
                ImGui::BeginTooltip();
                const int wave = waves[static_cast<size_t>(hoveredIndex)];
                if (wave == 0)
                    ImGui::TextUnformatted("Before wave 1");
                else
                    ImGui::Text("Wave %d", wave);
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

    // [SECTION] Tower table

    namespace
    {
        void DrawTowerTable(const MatchStatistics& statistics, MatchChartsState& state, float height)
        {
            struct ColumnSetup
            {
                float weight;
                ImGuiTableColumnFlags flags;
            };
            // Figures sort the largest first at the first click: the best tower is what a player looks for.
            constexpr ImGuiTableColumnFlags Figure = ImGuiTableColumnFlags_PreferSortDescending;
            const ColumnSetup columns[] = {
                {0.55f, ImGuiTableColumnFlags_DefaultSort}, {1.7f, 0}, {0.8f, Figure}, {0.9f, Figure},
                {0.8f, Figure}, {1.3f, Figure}, {1.1f, Figure},
            };
            constexpr int ColumnCount = static_cast<int>(TowerColumn::Count);
            static_assert(sizeof(columns) / sizeof(columns[0]) == ColumnCount);

            const ImGuiTableFlags flags = ImGuiTableFlags_Sortable | ImGuiTableFlags_RowBg |
                                          ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_BordersOuter |
                                          ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingStretchProp;
            if (!ImGui::BeginTable("Towers", ColumnCount, flags, ImVec2(0.0f, height)))
                return;
            ImGui::TableSetupScrollFreeze(0, 1);
            for (int c = 0; c < ColumnCount; ++c)
                ImGui::TableSetupColumn(TowerColumnName(static_cast<TowerColumn>(c)),
                                        columns[c].flags | ImGuiTableColumnFlags_WidthStretch, columns[c].weight,
                                        static_cast<ImGuiID>(c));
            if (ImGuiTableSortSpecs* pSpecs = ImGui::TableGetSortSpecs())
            {
                if (pSpecs->SpecsDirty && pSpecs->SpecsCount > 0)
                {
                    state.sortColumn = static_cast<TowerColumn>(pSpecs->Specs[0].ColumnUserID);
                    state.ascending = pSpecs->Specs[0].SortDirection != ImGuiSortDirection_Descending;
                }
                pSpecs->SpecsDirty = false;
            }
            ImGui::TableHeadersRow();

            FillTowerRows(statistics, state.rows);
            SortTowerRows(state.rows, state.sortColumn, state.ascending);
            const ImU32 disabled = ImGui::GetColorU32(ImGuiCol_TextDisabled);
            for (const TowerRow& row : state.rows)
            {
                ImGui::TableNextRow();
                ImGui::PushID(row.index);
                if (row.sold)
                    ImGui::PushStyleColor(ImGuiCol_Text, disabled);
                ImGui::TableSetColumnIndex(0);
                char order[16];
                std::snprintf(order, sizeof(order), "%d", row.index + 1);
                const bool selected = state.selectedTower == row.index;
                if (ImGui::Selectable(order, selected, ImGuiSelectableFlags_SpanAllColumns))
                    state.selectedTower = selected ? -1 : row.index;
                ImGui::TableSetColumnIndex(1);
                ImGui::Text(row.sold ? "%s (sold)" : "%s", KindName(row.kind));
                ImGui::TableSetColumnIndex(2);
                ImGui::Text("%d", row.level);
                ImGui::TableSetColumnIndex(3);
                ImGui::Text("%d", row.shots);
                ImGui::TableSetColumnIndex(4);
                ImGui::Text("%d", row.hits);
                ImGui::TableSetColumnIndex(5);
                ImGui::Text("%d", row.kills);
                ImGui::TableSetColumnIndex(6);
                ImGui::Text("%.0f", row.damage);
                if (row.sold)
                    ImGui::PopStyleColor();
                ImGui::PopID();
            }
            ImGui::EndTable();
        }
    }

    void DrawMatchCharts(const MatchStatistics& statistics, MatchChartsState& state)
    {
        if (statistics.waves.empty())
        {
            ImGui::TextUnformatted("No match figures yet.");
            return;
        }
        state.series.Fill(statistics);
        const WaveSeries& series = state.series;

        const ImGuiStyle& style = ImGui::GetStyle();
        const float line = ImGui::GetTextLineHeightWithSpacing();
        const float avail = ImGui::GetContentRegionAvail().y;
        // About half the room for the three charts, the rest for the tower table.
        const float plotHeight = std::clamp(avail * 0.52f / 3.0f - 2.0f * line - style.ItemSpacing.y, 36.0f, 110.0f);

        ImGui::TextUnformatted("The match, wave by wave (hover for the figures)");
        ImGui::Spacing();
        const ChartSeries lives[] = {{"Lives", &series.lives, SkyBlue, Marker::Circle, false}};
        DrawChart("##lives", series.waves, lives, 1, plotHeight);
        const ChartSeries coins[] = {{"Coins held", &series.coinsHeld, Yellow, Marker::Square, false},
                                     {"Coins earned", &series.coinsEarned, BluishGreen, Marker::Diamond, true}};
        DrawChart("##coins", series.waves, coins, 2, plotHeight);
        const ChartSeries ships[] = {{"Ships destroyed", &series.shipsDestroyed, SkyBlue, Marker::Circle, true},
                                     {"Reached the core", &series.shipsReachedCore, Orange, Marker::Triangle, true}};
        DrawChart("##ships", series.waves, ships, 2, plotHeight);

        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
        ImGui::Text("Towers built: %d (click a heading to sort, a row to select)",
                    static_cast<int>(statistics.towers.size()));
        if (statistics.towers.empty())
            return;
        const float tableHeight = std::max(ImGui::GetContentRegionAvail().y, line * 4.0f);
        DrawTowerTable(statistics, state, tableHeight);
    }

    // [SECTION] The panel

    MatchChartsPanel MatchChartsPanel::For(ImVec2 display)
    {
        MatchChartsPanel panel;
        const float width = std::min(ImGui::GetFontSize() * 36.0f, display.x * 0.5f - Margin);
        panel.pos = ImVec2(Margin, Margin);
        panel.size = ImVec2(std::max(width, 0.0f), std::max(display.y - 2.0f * Margin, 0.0f));
        return panel;
    }

    void DrawMatchChartsWindow(const MatchStatistics& statistics, MatchChartsState& state)
    {
        const MatchChartsPanel panel = MatchChartsPanel::For(ImGui::GetIO().DisplaySize);
        ImGui::SetNextWindowPos(panel.pos);
        ImGui::SetNextWindowSize(panel.size);
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus;
        if (ImGui::Begin("MatchCharts", nullptr, flags))
            DrawMatchCharts(statistics, state);
        ImGui::End();
    }
}
