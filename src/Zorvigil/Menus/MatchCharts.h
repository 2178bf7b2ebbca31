#pragma once

// The match told in charts: per wave the lives, the coins held and earned, the ships destroyed
// and those that reached the core; per tower a table sortable by any column. Drawn with the
// user-interface library's draw list and tables into the current window, so the results
// screen, the pause menu and a replay show the same figures the same way.
//
// Lives here, beside the menus, because the heads-up windows already build on the menus'
// window helpers: the menus cannot include the heads-up folder in turn.

#include "Zorvigil/Entities/GridCell.h"
#include "Zorvigil/Entities/MatchStatistics.h"

#include <imgui.h>

#include <optional>
#include <vector>

namespace Zorva
{
    // One point per entry of MatchStatistics::waves; point 0 is the build-up before wave 1.
    struct WaveSeries
    {
        std::vector<int> waves;
        std::vector<float> lives;
        std::vector<float> coinsHeld;
        std::vector<float> coinsEarned;
        std::vector<float> shipsDestroyed;
        std::vector<float> shipsReachedCore;

        // Refills in place: once the storage has grown to the match, nothing is allocated.
        void Fill(const MatchStatistics& statistics);
        int Count() const { return static_cast<int>(waves.size()); }
    };

    // The table's columns, in the order they are shown.
    enum class TowerColumn : int
    {
        Order, // build order, "#"
        Kind,
        Level,
        Target, // the target priority
        Shots,
        Hits,
        Destroyed,
        Damage,
        Count,
    };

    // One line of the tower table: a tower ever built, sold ones included.
    struct TowerRow
    {
        int index = 0; // its line in MatchStatistics::towers, which is the order of building
        int kind = 0;
        int level = 1;
        GridCell cell;
        bool sold = false;
        int shots = 0;
        int hits = 0;
        int kills = 0;
        float damage = 0.0f;
        int targetPriority = 0;
    };

    // In building order; refills in place like WaveSeries::Fill.
    void FillTowerRows(const MatchStatistics& statistics, std::vector<TowerRow>& rows);
    // Stable; equal figures keep the building order whichever the direction.
    void SortTowerRows(std::vector<TowerRow>& rows, TowerColumn column, bool ascending);

    // What the charts keep between frames: the table's order and selection, and the storage the
    // figures are rebuilt into every frame.
    struct MatchChartsState
    {
        int selectedTower = -1; // line in MatchStatistics::towers, -1 for none
        // A row picked is ringed on the map behind; where no map of the match stands behind
        // (the results), rows are not for picking and the table does not offer it.
        bool rowsSelect = true;
        TowerColumn sortColumn = TowerColumn::Order;
        bool ascending = true;
        WaveSeries series;
        std::vector<TowerRow> rows;

        // Nothing selected; the order stays as the player chose it.
        void ClearSelection() { selectedTower = -1; }
    };

    // The charts and the table into the current window, filling its remaining room.
    void DrawMatchCharts(const MatchStatistics& statistics, MatchChartsState& state);

    // The panel the charts take as a window of their own: the display's left edge, its whole
    // height, about 36 characters wide (never more than half the display).
    struct MatchChartsPanel
    {
        ImVec2 pos;
        ImVec2 size;

        static MatchChartsPanel For(ImVec2 display);
        // Where a window beside the panel may start.
        float Right() const { return pos.x + size.x + Margin; }

        static constexpr float Margin = 8.0f;
    };

    // The charts in their own window ("MatchCharts") on the panel.
    void DrawMatchChartsWindow(const MatchStatistics& statistics, MatchChartsState& state);

    // The cell of the selected tower while it still stands; none for no selection or a sold one
    // (another tower may stand on its cell since).
    std::optional<GridCell> SelectedTowerCell(const MatchStatistics& statistics, const MatchChartsState& state);

    // The tower table's heading for a column ("#", "Kind", ..., "Damage").
    const char* TowerColumnName(TowerColumn column);
}
