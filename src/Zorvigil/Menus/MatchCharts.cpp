// The match panel: its figures drawn with the chart kit (ChartKit.h) and the tower table.
//
// [SECTION] Figures: the series and the table rows
// [SECTION] Tower table
// [SECTION] The panel

#include "MatchCharts.h"

#include "ChartKit.h"

#include "Zorvigil/Entities/TargetPriority.h"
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
        // The six vectors are cleared and refilled together, so entry i of each belongs to the
        // same wave and they always have equal lengths for the charts to read side by side.
        waves.clear();
        lives.clear();
        coinsHeld.clear();
        coinsEarned.clear();
        shipsDestroyed.clear();
        shipsReachedCore.clear();
        // Lives and ship counts are converted to float so every series can be drawn from a float
        // vector, while the wave numbers stay int for the shared horizontal axis.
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
        // Rows are rebuilt from the statistics on every call, so a tower built or upgraded since
        // the last frame shows at once.
        rows.clear();
        for (size_t i = 0; i < statistics.towers.size(); ++i)
        {
            const TowerStatistics& line = statistics.towers[i];
            TowerRow row;
            // The row's position in statistics.towers: selectedTower and SelectedTowerCell use it,
            // and sorting falls back to it on ties, so sorting never loses the link to the tower.
            row.index = static_cast<int>(i);
            row.kind = line.kind;
            row.level = line.level;
            row.cell = line.cell;
            row.sold = line.sold;
            row.shots = line.shots;
            row.hits = line.hits;
            row.kills = line.kills;
            row.damage = line.damage;
            row.targetPriority = line.targetPriority;
            rows.push_back(row);
        }
    }

    namespace
    {
        // An unknown kind reads as "?", so strcmp in Compare and the table's text always get a
        // valid string.
        const char* KindName(int kind)
        {
            const TowerKindInfo* pInfo = FindTowerKind(kind);
            return pInfo ? pInfo->name : "?";
        }

        // Negative, zero or positive as a comes before, with or after b in ascending order.
        int Compare(const TowerRow& a, const TowerRow& b, TowerColumn column)
        {
            // A generic three-way compare giving -1, 0 or 1 for ints, floats and bools alike; for
            // bools false comes before true.
            auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
            switch (column)
            {
            // Count is not a shown column; here it sorts by build order like Order.
            case TowerColumn::Order:
            case TowerColumn::Count:
                return order(a.index, b.index);
            case TowerColumn::Kind:
            {
                // By name, not by kind number, so the Kind column reads alphabetically.
                const int byName = std::strcmp(KindName(a.kind), KindName(b.kind));
                // A sold tower after a standing one of its kind.
                return byName != 0 ? byName : order(a.sold, b.sold);
            }
            case TowerColumn::Level:
                return order(a.level, b.level);
            case TowerColumn::Target:
                return order(a.targetPriority, b.targetPriority);
            case TowerColumn::Shots:
                return order(a.shots, b.shots);
            case TowerColumn::Hits:
                return order(a.hits, b.hits);
            case TowerColumn::Destroyed:
                return order(a.kills, b.kills);
            case TowerColumn::Damage:
                return order(a.damage, b.damage);
            }
            // Any value outside the enum compares equal, which leaves the order to the index
            // tie-break in SortTowerRows.
            return 0;
        }
    }

    void SortTowerRows(std::vector<TowerRow>& rows, TowerColumn column, bool ascending)
    {
        // Only a real difference is flipped by the direction; ties always go by ascending index.
        // Example: towers 2 and 7 with 5 kills each keep 2 before 7 whether kills sort up or down.
        std::stable_sort(rows.begin(), rows.end(), [&](const TowerRow& a, const TowerRow& b) {
            const int c = Compare(a, b, column);
            if (c != 0)
                return ascending ? c < 0 : c > 0;
            return a.index < b.index;
        });
    }

    const char* TowerColumnName(TowerColumn column)
    {
        // Headings in enum order; Count and out-of-range values get an empty string.
        static constexpr const char* Names[] = {"#", "Kind", "Level", "Target", "Shots", "Hits", "Destroyed", "Damage"};
        const int i = static_cast<int>(column);
        return i >= 0 && i < static_cast<int>(TowerColumn::Count) ? Names[i] : "";
    }

    std::optional<GridCell> SelectedTowerCell(const MatchStatistics& statistics, const MatchChartsState& state)
    {
        // A negative value (no selection) or a stale index past the end yields no cell instead of
        // reading outside the vector.
        if (state.selectedTower < 0 || static_cast<size_t>(state.selectedTower) >= statistics.towers.size())
            return std::nullopt;
        const TowerStatistics& line = statistics.towers[static_cast<size_t>(state.selectedTower)];
        if (line.sold)
            return std::nullopt;
        return line.cell;
    }

    // [SECTION] Tower table

    namespace
    {
        // Draws the sortable, scrolling tower table: reads the header's sort choice into state,
        // rebuilds and sorts the rows, then draws one line per tower with sold ones greyed.
        void DrawTowerTable(const MatchStatistics& statistics, MatchChartsState& state, float height)
        {
            // Figures sort the largest first at the first click: the best tower is what a player looks for.
            constexpr ImGuiTableColumnFlags Figure = ImGuiTableColumnFlags_PreferSortDescending;
            // Flags in TowerColumn order: build order is the default sort, so the table first
            // shows towers as built; Kind and Target have no preference and start ascending.
            const ImGuiTableColumnFlags columns[] = {
                ImGuiTableColumnFlags_DefaultSort, 0, Figure, 0, Figure, Figure, Figure, Figure,
            };
            constexpr int ColumnCount = static_cast<int>(TowerColumn::Count);
            static_assert(sizeof(columns) / sizeof(columns[0]) == ColumnCount);

            // Each column as wide as its widest cell; where the panel is narrower than them all
            // (a large interface scale on a small display) the table scrolls sideways instead of
            // cutting its words.
            const ImGuiTableFlags flags = ImGuiTableFlags_Sortable | ImGuiTableFlags_RowBg |
                                          ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_BordersOuter |
                                          ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY |
                                          ImGuiTableFlags_SizingFixedFit;
            // EndTable is reached only when BeginTable succeeds, as the library requires.
            if (!ImGui::BeginTable("Towers", ColumnCount, flags, ImVec2(0.0f, height)))
                return;
            // The heading row stays in view while the rows scroll vertically.
            ImGui::TableSetupScrollFreeze(0, 1);
            for (int c = 0; c < ColumnCount; ++c)
                ImGui::TableSetupColumn(TowerColumnName(static_cast<TowerColumn>(c)),
                                        columns[c] | ImGuiTableColumnFlags_WidthFixed, 0.0f, static_cast<ImGuiID>(c));
            if (ImGuiTableSortSpecs* pSpecs = ImGui::TableGetSortSpecs())
            {
                // Read only when the player changed the sort; only the first spec is used since
                // one column sorts at a time, and the result is kept in state so the order lasts
                // between frames.
                if (pSpecs->SpecsDirty && pSpecs->SpecsCount > 0)
                {
                    state.sortColumn = static_cast<TowerColumn>(pSpecs->Specs[0].ColumnUserID);
                    state.ascending = pSpecs->Specs[0].SortDirection != ImGuiSortDirection_Descending;
                }
                // Cleared so the same click is not read again next frame.
                pSpecs->SpecsDirty = false;
            }
            ImGui::TableHeadersRow();

            FillTowerRows(statistics, state.rows);
            // Sorting runs every frame on the fresh rows, so changing figures reorder live.
            SortTowerRows(state.rows, state.sortColumn, state.ascending);
            const ImU32 disabled = ImGui::GetColorU32(ImGuiCol_TextDisabled);
            for (const TowerRow& row : state.rows)
            {
                ImGui::TableNextRow();
                // The ID comes from the tower's index, not its place on screen, so a row's widgets
                // keep the same ID when the order changes.
                ImGui::PushID(row.index);
                // This push is matched by the pop after the last column; both depend on the same
                // row.sold.
                if (row.sold)
                    ImGui::PushStyleColor(ImGuiCol_Text, disabled);
                ImGui::TableSetColumnIndex(0);
                char order[16];
                // Build order is shown from 1: index 0 reads "1".
                std::snprintf(order, sizeof(order), "%d", row.index + 1);
                const bool selected = state.selectedTower == row.index;
                // Clicking the selected row clears the selection (-1), and clicking another
                // selects it; SpanAllColumns makes the whole line the click target.
                if (!state.rowsSelect)
                    ImGui::TextUnformatted(order);
                else if (ImGui::Selectable(order, selected, ImGuiSelectableFlags_SpanAllColumns))
                    state.selectedTower = selected ? -1 : row.index;
                ImGui::TableSetColumnIndex(1);
                ImGui::Text(row.sold ? "%s (sold)" : "%s", KindName(row.kind));
                ImGui::TableSetColumnIndex(2);
                ImGui::Text("%d", row.level);
                ImGui::TableSetColumnIndex(3);
                ImGui::TextUnformatted(TargetPriorityOf(row.targetPriority).label);
                ImGui::TableSetColumnIndex(4);
                ImGui::Text("%d", row.shots);
                ImGui::TableSetColumnIndex(5);
                ImGui::Text("%d", row.hits);
                ImGui::TableSetColumnIndex(6);
                ImGui::Text("%d", row.kills);
                ImGui::TableSetColumnIndex(7);
                // Damage is rounded to a whole number for display.
                ImGui::Text("%.0f", row.damage);
                if (row.sold)
                    ImGui::PopStyleColor();
                ImGui::PopID();
            }
            ImGui::EndTable();
        }
    }

    namespace
    {
        // Hover title for a chart point: wave 0 is the point before the first wave.
        void WaveTitle(int wave, char* buffer, size_t size)
        {
            if (wave == 0)
                std::snprintf(buffer, size, "Before wave 1");
            else
                std::snprintf(buffer, size, "Wave %d", wave);
        }
    }

    void DrawMatchCharts(const MatchStatistics& statistics, MatchChartsState& state)
    {
        using namespace Charts;
        // With no wave entries nothing else is drawn; the series storage is left untouched and the
        // table is skipped.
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
        // All three charts share the same wave axis (series.waves) and the same WaveTitle hover
        // text.
        const Series lives[] = {{"Lives", &series.lives, SkyBlue, Marker::Circle, false}};
        DrawChart("##lives", series.waves, WaveTitle, lives, 1, plotHeight);
        const Series coins[] = {{"Coins held", &series.coinsHeld, Yellow, Marker::Square, false},
                                {"Coins earned for kills", &series.coinsEarned, BluishGreen, Marker::Diamond, true}};
        DrawChart("##coins", series.waves, WaveTitle, coins, 2, plotHeight);
        const Series ships[] = {{"Ships destroyed", &series.shipsDestroyed, SkyBlue, Marker::Circle, true},
                                     {"Reached the core", &series.shipsReachedCore, Orange, Marker::Triangle, true}};
        DrawChart("##ships", series.waves, WaveTitle, ships, 2, plotHeight);

        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
        // Wrapped: at a large interface scale the line is wider than the panel.
        ImGui::TextWrapped(state.rowsSelect ? "Towers built: %d (click a heading to sort, a row to select)"
                                            : "Towers built: %d (click a heading to sort)",
                           static_cast<int>(statistics.towers.size()));
        // With no towers only the count line is shown.
        if (statistics.towers.empty())
            return;
        // The table takes the room left below the charts, but never less than four text lines.
        const float tableHeight = std::max(ImGui::GetContentRegionAvail().y, line * 4.0f);
        DrawTowerTable(statistics, state, tableHeight);
    }

    // [SECTION] The panel

    MatchChartsPanel MatchChartsPanel::For(ImVec2 display)
    {
        MatchChartsPanel panel;
        // Width is the smaller of 40 font sizes and half the display less a margin. Example: font
        // 16 on a 1920 display gives min(640, 952) = 640; on a 1000 display, min(640, 492) = 492.
        const float width = std::min(ImGui::GetFontSize() * 40.0f, display.x * 0.5f - Margin);
        panel.pos = ImVec2(Margin, Margin);
        // Clamped so a tiny display never gives a negative size.
        panel.size = ImVec2(std::max(width, 0.0f), std::max(display.y - 2.0f * Margin, 0.0f));
        return panel;
    }

    void DrawMatchChartsWindow(const MatchStatistics& statistics, MatchChartsState& state)
    {
        // Recomputed every frame from the display size, so the panel follows a resize.
        const MatchChartsPanel panel = MatchChartsPanel::For(ImGui::GetIO().DisplaySize);
        ImGui::SetNextWindowPos(panel.pos);
        ImGui::SetNextWindowSize(panel.size);
        // A fixed, untitled panel; NoBringToFrontOnFocus keeps other windows drawn above it when
        // it is clicked.
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus;
        if (ImGui::Begin("MatchCharts", nullptr, flags))
            DrawMatchCharts(statistics, state);
        // End is called whatever Begin returned, as the library requires.
        ImGui::End();
    }
}
