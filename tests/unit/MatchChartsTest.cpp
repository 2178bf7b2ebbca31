// The match told in charts: the figures the charts and the tower table show, checked against
// the match's own counters after a real match; the table's order for every column; and the
// results screen and the pause menu drawn with the charts, as a player clicks them.
//
// [SECTION] A played match and what it counted as it went
// [SECTION] Figures against the match's own counters
// [SECTION] Sorting the tower table
// [SECTION] Drawn: the table, the hover, the results screen and the pause menu

#include "MatchDriver.h"
#include "UiDriver.h"

#include "Engine/InterfaceLayout.h"

#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/Menus/MatchCharts.h"
#include "Zorvigil/Menus/PauseLayer.h"
#include "Zorvigil/Menus/ResultsLayer.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

using namespace Zorva;
using Zorva::Test::MatchDriver;
using UiDriver = Zorva::Test::UiDriver;
using ScreenTextRun = Zorva::Test::ScreenTextRun;

namespace
{
    constexpr float DisplayWidth = 1280.0f;
    constexpr float DisplayHeight = 800.0f;

    // [SECTION] A played match and what it counted as it went

    // Counted step by step from the world's counters, independently of the statistics.
    struct Observed
    {
        std::map<int, int> kills;       // by the wave in force after the step
        std::map<int, int> livesLost;
        std::map<int, float> earned;
        std::vector<int> livesLeft;     // as each wave ended, in wave order
        std::vector<float> coinsLeft;
        GridCell soldCell{2, -1};
        GridCell upgradedCell{2, 1};
    };

    // Two Archers by the core, a Canon bought in the first wave and sold in the second, the
    // first Archer upgraded once: a 2-wave match (seed 1, portal P5) to its end.
    Observed PlayScriptedMatch(MatchDriver& driver)
    {
        Observed seen;
        driver.Start(1, 3, 16);
        GameWorld& world = driver.World();
        EXPECT_TRUE(driver.BuyTower(TowerKind::Archer, GridCell{2, 1}));
        EXPECT_TRUE(driver.BuyTower(TowerKind::Archer, GridCell{4, 1}));
        bool canonBought = false, canonSold = false, upgraded = false;
        int wave = world.wave, kills = world.kills, lives = world.lives;
        float totalCoins = world.totalCoins, coins = world.coins;
        for (int step = 0; step < 60 * 60 * 20 && driver.Outcome() == MatchOutcome::Running; ++step)
        {
            driver.Step();
            if (world.wave != wave)
            {
                // The wave before ended with the previous step.
                seen.livesLeft.push_back(lives);
                seen.coinsLeft.push_back(coins);
            }
            wave = world.wave;
            seen.kills[wave] += world.kills - kills;
            seen.livesLost[wave] += lives - world.lives;
            seen.earned[wave] += world.totalCoins - totalCoins;
            kills = world.kills;
            lives = world.lives;
            totalCoins = world.totalCoins;
            coins = world.coins;

            // Commands after the figures of the step are taken, as a click between two steps.
            if (!canonBought && wave >= 1 && driver.BuyTower(TowerKind::Canon, seen.soldCell))
                canonBought = true;
            if (canonBought && !canonSold && wave >= 2)
                canonSold = driver.SellTower(seen.soldCell);
            if (!upgraded && wave >= 1)
                upgraded = driver.UpgradeTower(seen.upgradedCell);
        }
        EXPECT_NE(driver.Outcome(), MatchOutcome::Running);
        EXPECT_TRUE(canonBought && canonSold && upgraded) << "the script did not play out";
        seen.livesLeft.push_back(world.lives);
        seen.coinsLeft.push_back(world.coins);
        return seen;
    }

    template <typename T>
    T Sum(const std::vector<T>& values)
    {
        return std::accumulate(values.begin(), values.end(), T{});
    }

    // A headless frame of the driver's user interface running `draw`, read back after each frame.
    UiDriver UiFor(MatchDriver& driver, std::function<void()> draw)
    {
        driver.Ui().IO().DisplaySize = ImVec2(DisplayWidth, DisplayHeight);
        return Zorva::Test::UiDriver(
            [&driver, draw](float dt) {
                driver.Ui().BeginFrame(dt);
                draw();
                driver.Ui().EndFrame();
            },
            Zorva::Test::ClickPacing{1, 1, true, ImVec2(DisplayWidth - 2.0f, DisplayHeight - 2.0f)});
    }

    ImRect WindowRect(const char* name)
    {
        ImGuiWindow* pWindow = ImGui::FindWindowByName(name);
        return pWindow && pWindow->Active ? pWindow->Rect() : ImRect();
    }

    // A heading takes a press only when the mouse was over it the frame before (the library
    // lets items overlap there), so the mouse arrives first, as a real one does.
    void ClickHeading(UiDriver& ui, const char* heading)
    {
        ScreenTextRun run;
        ASSERT_TRUE(ui.Locate(heading, run));
        ui.MoveMouse(run.Centre());
        ui.ClickAt(run.Centre());
    }

    // Clicks the table's row n (0 the top one) in its first column, below the "Kind" heading.
    void ClickRow(UiDriver& ui, int n)
    {
        ScreenTextRun heading;
        ASSERT_TRUE(ui.Locate("Kind", heading));
        const float rowHeight = ImGui::GetTextLineHeight() + 2.0f * ImGui::GetStyle().CellPadding.y;
        ui.ClickAt(ImVec2(heading.min.x - 20.0f, heading.Centre().y + rowHeight * static_cast<float>(n + 1)));
    }

    bool Inside(const ImRect& r) { return r.Min.x >= 0.0f && r.Min.y >= 0.0f && r.Max.x <= DisplayWidth && r.Max.y <= DisplayHeight; }
}

// [SECTION] Figures against the match's own counters

TEST(MatchCharts, FiguresAgreeWithTheMatchsOwnCounters)
{
    MatchDriver driver(DisplayWidth, DisplayHeight);
    const Observed seen = PlayScriptedMatch(driver);
    const GameWorld& world = driver.World();
    const MatchStatistics& statistics = driver.Game().GetStatistics();

    WaveSeries series;
    series.Fill(statistics);
    ASSERT_EQ(series.Count(), world.wave + 1) << "the build-up and every wave";
    for (int i = 0; i < series.Count(); ++i)
    {
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_EQ(series.waves[i], i);
        EXPECT_EQ(series.shipsDestroyed[i], static_cast<float>(seen.kills.count(i) ? seen.kills.at(i) : 0));
        EXPECT_EQ(series.shipsReachedCore[i], static_cast<float>(seen.livesLost.count(i) ? seen.livesLost.at(i) : 0));
        EXPECT_FLOAT_EQ(series.coinsEarned[i], seen.earned.count(i) ? seen.earned.at(i) : 0.0f);
        EXPECT_EQ(series.lives[i], static_cast<float>(seen.livesLeft[i]));
        EXPECT_FLOAT_EQ(series.coinsHeld[i], seen.coinsLeft[i]);
    }
    EXPECT_EQ(Sum(series.shipsDestroyed), static_cast<float>(world.kills));
    EXPECT_EQ(Sum(series.shipsReachedCore), static_cast<float>(GameWorld::StartLives - world.lives));
    EXPECT_EQ(series.lives.back(), static_cast<float>(world.lives));
    EXPECT_FLOAT_EQ(series.coinsHeld.back(), world.coins);
    EXPECT_FLOAT_EQ(Sum(series.coinsEarned), world.totalCoins - GameWorld::StartCoins);
    EXPECT_GT(world.kills, 0) << "a match without kills would prove little";

    std::vector<TowerRow> rows;
    FillTowerRows(statistics, rows);
    ASSERT_EQ(rows.size(), 3u);
    int kills = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].index, static_cast<int>(i));
        EXPECT_LE(rows[i].hits, rows[i].shots) << "a bullet hits at most once";
        EXPECT_LE(rows[i].kills, rows[i].hits);
        kills += rows[i].kills;
    }
    EXPECT_EQ(kills, world.kills) << "every kill goes to one tower";
    EXPECT_EQ(rows[0].kind, TowerKind::Archer);
    EXPECT_EQ(rows[0].level, 2);
    EXPECT_EQ(rows[0].cell, seen.upgradedCell);
    EXPECT_FALSE(rows[0].sold);
    EXPECT_EQ(rows[2].kind, TowerKind::Canon);
    EXPECT_TRUE(rows[2].sold);
    // The towers standing now are the rows not sold, on their cells.
    for (const TowerRow& row : rows)
        EXPECT_EQ(driver.TowerAt(row.cell) != nullptr, !row.sold) << row.cell.x << "," << row.cell.y;
}

// [SECTION] Sorting the tower table

namespace
{
    std::vector<TowerRow> SortFixture()
    {
        //        index kind               level cell   sold   shots hits kills damage
        return {{0, TowerKind::Archer, 2, {1, 1}, false, 50, 40, 8, 800.0f},
                {1, TowerKind::Canon, 1, {2, 1}, true, 20, 18, 8, 900.0f},
                {2, TowerKind::Archer, 3, {3, 1}, false, 90, 60, 12, 1200.0f},
                {3, TowerKind::Canon, 1, {4, 1}, false, 20, 10, 3, 500.0f}};
    }

    struct SortCase
    {
        TowerColumn column;
        bool ascending;
        std::vector<int> order; // indices, top row first
    };

    void PrintTo(const SortCase& c, std::ostream* os)
    {
        *os << TowerColumnName(c.column) << (c.ascending ? " ascending" : " descending");
    }

    std::vector<int> Order(const std::vector<TowerRow>& rows)
    {
        std::vector<int> order;
        for (const TowerRow& row : rows)
            order.push_back(row.index);
        return order;
    }
}

class TowerTableSortTest : public testing::TestWithParam<SortCase>
{
};

TEST_P(TowerTableSortTest, OrdersByTheColumnWithTiesInBuildingOrder)
{
    std::vector<TowerRow> rows = SortFixture();
    // From a shuffled start: the order must not depend on the one before.
    std::swap(rows[0], rows[3]);
    std::swap(rows[1], rows[2]);
    SortTowerRows(rows, GetParam().column, GetParam().ascending);
    EXPECT_EQ(Order(rows), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    EveryColumn, TowerTableSortTest,
    testing::Values(SortCase{TowerColumn::Order, true, {0, 1, 2, 3}}, SortCase{TowerColumn::Order, false, {3, 2, 1, 0}},
                    // By name, a sold tower after a standing one of its kind.
                    SortCase{TowerColumn::Kind, true, {0, 2, 3, 1}}, SortCase{TowerColumn::Kind, false, {1, 3, 0, 2}},
                    SortCase{TowerColumn::Level, true, {1, 3, 0, 2}}, SortCase{TowerColumn::Level, false, {2, 0, 1, 3}},
                    SortCase{TowerColumn::Shots, true, {1, 3, 0, 2}}, SortCase{TowerColumn::Shots, false, {2, 0, 1, 3}},
                    SortCase{TowerColumn::Hits, true, {3, 1, 0, 2}}, SortCase{TowerColumn::Hits, false, {2, 0, 1, 3}},
                    SortCase{TowerColumn::Destroyed, true, {3, 0, 1, 2}},
                    SortCase{TowerColumn::Destroyed, false, {2, 0, 1, 3}},
                    SortCase{TowerColumn::Damage, true, {3, 0, 1, 2}}, SortCase{TowerColumn::Damage, false, {2, 1, 0, 3}}),
    [](const testing::TestParamInfo<SortCase>& info) {
        return std::string(TowerColumnName(info.param.column)) == "#"
                   ? std::string(info.param.ascending ? "Order_ascending" : "Order_descending")
                   : std::string(TowerColumnName(info.param.column)) + (info.param.ascending ? "_ascending" : "_descending");
    });

// [SECTION] Drawn: the table, the hover, the results screen and the pause menu

namespace
{
    // The sort fixture as a match's statistics, with two waves.
    MatchStatistics FixtureStatistics()
    {
        MatchStatistics statistics;
        statistics.Reset(50.0f, 100);
        for (const TowerRow& row : SortFixture())
        {
            TowerStatistics line;
            line.kind = row.kind;
            line.level = row.level;
            line.cell = row.cell;
            line.sold = row.sold;
            line.shots = row.shots;
            line.hits = row.hits;
            line.kills = row.kills;
            line.damage = row.damage;
            statistics.towers.push_back(line);
        }
        statistics.waves[0].coinsHeld = 10.0f;
        WaveStatistics wave1;
        wave1.wave = 1;
        wave1.lives = 97;
        wave1.coinsHeld = 62.5f;
        wave1.shipsDestroyed = 31;
        wave1.shipsReachedCore = 3;
        statistics.waves.push_back(wave1);
        WaveStatistics wave2 = wave1;
        wave2.wave = 2;
        wave2.lives = 91;
        wave2.shipsReachedCore = 6;
        statistics.waves.push_back(wave2);
        return statistics;
    }
}

TEST(MatchChartsTable, HeadersSortAndRowsSelectAsClicked)
{
    MatchDriver driver(DisplayWidth, DisplayHeight);
    const MatchStatistics statistics = FixtureStatistics();
    MatchChartsState state;
    UiDriver ui = UiFor(driver, [&] { DrawMatchChartsWindow(statistics, state); });
    ui.Frames(2);
    EXPECT_EQ(Order(state.rows), (std::vector<int>{0, 1, 2, 3})) << "building order at first";
    EXPECT_TRUE(ui.Shows("Canon (sold)"));

    // A figure sorts the largest first, a second click turns it round.
    ClickHeading(ui, "Damage");
    EXPECT_EQ(state.sortColumn, TowerColumn::Damage);
    EXPECT_EQ(Order(state.rows), (std::vector<int>{2, 1, 0, 3}));
    ClickHeading(ui, "Damage");
    EXPECT_EQ(Order(state.rows), (std::vector<int>{3, 0, 1, 2}));
    ClickHeading(ui, "Kind");
    EXPECT_EQ(Order(state.rows), (std::vector<int>{0, 2, 3, 1}));

    // The top row now is the first tower: selected, its cell reported; a second click clears it.
    ClickRow(ui, 0);
    EXPECT_EQ(state.selectedTower, 0);
    ASSERT_TRUE(SelectedTowerCell(statistics, state).has_value());
    EXPECT_EQ(*SelectedTowerCell(statistics, state), (GridCell{1, 1}));
    ClickRow(ui, 0);
    EXPECT_EQ(state.selectedTower, -1);
    EXPECT_FALSE(SelectedTowerCell(statistics, state).has_value());
    // A sold tower (the last row by kind) is listed and selectable, but nothing stands on its
    // cell to mark.
    ClickRow(ui, 3);
    EXPECT_EQ(state.selectedTower, 1);
    EXPECT_FALSE(SelectedTowerCell(statistics, state).has_value());
}

TEST(MatchChartsTable, HoveringAChartShowsThatWavesFigures)
{
    MatchDriver driver(DisplayWidth, DisplayHeight);
    const MatchStatistics statistics = FixtureStatistics();
    MatchChartsState state;
    UiDriver ui = UiFor(driver, [&] { DrawMatchChartsWindow(statistics, state); });
    ui.Frames(2);
    const MatchChartsPanel panel = MatchChartsPanel::For(ImVec2(DisplayWidth, DisplayHeight));
    const float right = panel.pos.x + panel.size.x - ImGui::GetStyle().WindowPadding.x - 4.0f;

    struct HoverCase
    {
        const char* legend;
        std::vector<std::string> lines; // for the last wave, the right end of the chart
    };
    const HoverCase cases[] = {
        {"Lives", {"Wave 2", "Lives: 91"}},
        {"Coins held", {"Wave 2", "Coins held: 62.50", "Coins earned for kills: 0"}},
        {"Ships destroyed", {"Wave 2", "Ships destroyed: 31", "Reached the core: 6"}},
    };
    for (const HoverCase& c : cases)
    {
        SCOPED_TRACE(c.legend);
        ScreenTextRun legend;
        ui.MoveMouseAway();
        ASSERT_TRUE(ui.Locate(c.legend, legend));
        ui.MoveMouse(ImVec2(right, legend.max.y + 30.0f));
        ui.Frame();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(ui.Shows(line)) << line;
    }
    // The build-up, at the left end.
    ScreenTextRun legend;
    ASSERT_TRUE(ui.Locate("Lives", legend));
    ui.MoveMouse(ImVec2(legend.max.x + 20.0f, legend.max.y + 30.0f));
    ui.Frame();
    EXPECT_TRUE(ui.Shows("Before wave 1"));
    EXPECT_TRUE(ui.Shows("Lives: 100"));
}

TEST(MatchChartsScreens, ResultsShowTheEndedMatchBesideItsFigures)
{
    MatchDriver driver(DisplayWidth, DisplayHeight);
    PlayScriptedMatch(driver);
    const int kills = driver.World().kills;
    // Coins earned: one count on the end screen and in the charts, the rewards without the
    // coins the match started with.
    float earned = 0.0f;
    for (const WaveStatistics& wave : driver.Game().GetStatistics().waves)
        earned += wave.coinsEarned;
    ASSERT_GT(earned, 0.0f);
    LayerState state;
    ResultsLayer results(&state, driver.Outcome() == MatchOutcome::Won ? ResultsLayer::Won : ResultsLayer::Lost);
    // The screen's switch: the game layer hands over as it leaves, which resets the match.
    LayerSwitch change;
    change.from = Game;
    change.to = driver.Outcome() == MatchOutcome::Won ? Win : GameOver;
    driver.Layer().Leave(change);
    EXPECT_EQ(driver.Game().GetStatistics().towers.size(), 0u) << "the match was reset";
    results.Enter(change);
    ASSERT_TRUE(results.ShowsCharts());

    UiDriver ui = UiFor(driver, [&] { results.Render(0.0f); });
    ui.Frames(3);
    const ImRect charts = WindowRect("MatchCharts");
    const ImRect figures = WindowRect("GameOverMenu");
    EXPECT_TRUE(Inside(charts));
    EXPECT_TRUE(Inside(figures));
    EXPECT_FALSE(charts.Overlaps(figures));
    EXPECT_TRUE(ui.Shows("Go back to main menu"));
    EXPECT_TRUE(ui.Shows("Towers built: 3 (click a heading to sort)")) << "no row to select: no match behind";
    EXPECT_FALSE(ui.Shows("Towers built: 3 (click a heading to sort, a row to select)"));
    int shownKills = 0;
    for (const TowerRow& row : results.GetCharts().rows)
        shownKills += row.kills;
    EXPECT_EQ(shownKills, kills);
    char earnedLine[64];
    std::snprintf(earnedLine, sizeof earnedLine, "You have earned %0.0f coins for kills", earned);
    EXPECT_TRUE(ui.Shows(earnedLine)) << earnedLine;

    ASSERT_TRUE(ui.Click("Go back to main menu"));
    EXPECT_EQ(state.requested, MainMenu);
}

TEST(MatchChartsScreens, ResultsWithoutAMatchCourseStayAsTheyWere)
{
    MatchDriver driver(DisplayWidth, DisplayHeight);
    LayerState state;
    ResultsLayer results(&state, ResultsLayer::Lost);
    LayerSwitch change;
    change.results = {1, 2.0f, 3.0f, 0};
    change.statistics.Reset(50.0f, 100);
    results.Enter(change);
    EXPECT_FALSE(results.ShowsCharts());
    UiDriver ui = UiFor(driver, [&] { results.Render(0.0f); });
    ui.Frames(3);
    EXPECT_FALSE(ImGui::FindWindowByName("MatchCharts") && ImGui::FindWindowByName("MatchCharts")->Active);
    EXPECT_FLOAT_EQ(WindowRect("GameOverMenu").Min.x, std::floor((DisplayWidth - 310.0f) / 2.0f));
}

TEST(MatchChartsScreens, PauseChartsTheMatchAndMarksTheSelectedTowerBehind)
{
    MatchDriver driver(DisplayWidth, DisplayHeight);
    driver.Start(1, 3, 16);
    ASSERT_TRUE(driver.BuyTower(TowerKind::Archer, GridCell{2, 1}));
    ASSERT_TRUE(driver.StepUntil([&] { return driver.World().wave >= 1 && driver.World().kills > 0; }, 120.0f));

    LayerState state;
    state.requested = state.active = Pause;
    PauseLayer pause(&state, &driver.Game().GetStatistics());
    pause.Enter(LayerSwitch{});
    size_t backgroundBefore = 0, backgroundAfter = 0;
    // As the screen draws it: the frozen match, the pause layer, then the mark over the veil.
    UiDriver ui = UiFor(driver, [&] {
        driver.Layer().RenderFrozen();
        pause.Update(0.0f);
        pause.Render(0.0f);
        backgroundBefore = static_cast<size_t>(ImGui::GetBackgroundDrawList()->VtxBuffer.Size);
        if (const std::optional<GridCell> cell = pause.HighlightedTower())
            driver.Layer().DrawTowerHighlight(*cell);
        backgroundAfter = static_cast<size_t>(ImGui::GetBackgroundDrawList()->VtxBuffer.Size);
    });
    ui.Frames(2);
    EXPECT_FALSE(pause.ShowsCharts());
    const ImRect closed = WindowRect("PauseMenu");

    ASSERT_TRUE(ui.Click("Statistics"));
    ui.Frames(2);
    ASSERT_TRUE(pause.ShowsCharts());
    EXPECT_TRUE(ui.Shows("Continue"));
    EXPECT_TRUE(ui.Shows("Quit"));
    EXPECT_TRUE(ui.Shows("Hide statistics"));
    const ImRect charts = WindowRect("MatchCharts");
    const ImRect menu = WindowRect("PauseMenu");
    EXPECT_TRUE(Inside(charts));
    EXPECT_TRUE(Inside(menu));
    EXPECT_FALSE(charts.Overlaps(menu));
    EXPECT_GT(menu.Min.x, closed.Min.x) << "moved aside, off the middle of the map";
    EXPECT_EQ(backgroundAfter, backgroundBefore) << "nothing selected, nothing marked";

    ClickRow(ui, 0);
    ASSERT_TRUE(pause.HighlightedTower().has_value());
    EXPECT_EQ(*pause.HighlightedTower(), (GridCell{2, 1}));
    EXPECT_GT(backgroundAfter, backgroundBefore) << "the tower is ringed on the map";

    // Hidden again: no mark, and the menu back in the middle; Escape still resumes.
    ASSERT_TRUE(ui.Click("Hide statistics"));
    ui.Frames(2);
    EXPECT_FALSE(pause.HighlightedTower().has_value());
    EXPECT_FLOAT_EQ(WindowRect("PauseMenu").Min.x, closed.Min.x);
    ui.IO().KeyMap[ImGuiKey_Escape] = InputKeys::Escape;
    ui.PressKey(InputKeys::Escape);
    EXPECT_EQ(state.requested, Game);
}

// The charts' axis figures stay inside the panel, the widest ("0.5" under a top of "1") too, at
// the interface scales a player picks.
TEST(MatchChartsLayout, NothingIsCutAtAnyScale)
{
    const ImVec4 cases[] = {ImVec4(1280.0f, 800.0f, 1.0f, 0.0f), ImVec4(1280.0f, 800.0f, 1.5f, 0.0f),
                            ImVec4(3840.0f, 2160.0f, 2.0f, 0.0f)};
    for (const ImVec4& c : cases)
    {
        const float scale = c.z;
        MatchDriver driver(c.x, c.y, scale);
        MatchStatistics statistics = FixtureStatistics();
        statistics.waves[1].shipsDestroyed = 1;
        statistics.waves[2].shipsDestroyed = 1;
        statistics.waves[1].shipsReachedCore = 0;
        statistics.waves[2].shipsReachedCore = 0;
        MatchChartsState state;
        UiDriver ui = UiFor(driver, [&] { DrawMatchChartsWindow(statistics, state); });
        driver.Ui().IO().DisplaySize = ImVec2(c.x, c.y);
        ui.Frames(3);
        for (const LayoutFault& fault : FindLayoutFaults())
            ADD_FAILURE() << "at " << scale << ": " << DescribeLayoutFault(fault);
    }
}
