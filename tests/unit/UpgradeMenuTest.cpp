// The tower upgrade menu: selecting towers with the mouse, the window's figures for each kind
// and level, upgrading, selling, and the rules that close it.

#include "GameUiDriver.h"

#include "Engine/InterfaceLayout.h"

#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Hud/HudLayout.h"
#include "Zorvigil/Entities/MapGrid.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace Zorva;
using Zorva::Test::GameUiDriver;
using Zorva::Test::GreyedButton;
using Zorva::Test::LiveButton;
using Zorva::Test::ScreenRect;
using Zorva::Test::ScreenTextRun;

namespace
{
    // Height of the driver's default display, which is 1024 wide. The menu's top is expected at
    // 768 - 214 = 554.
    constexpr float H = 768.0f;
    // The whole menu, with the target priority's row under the upgrade button.
    constexpr float MenuHeight = 214.0f;
    // Both cells lie in row 2 on either side of column 0. The journal text below writes CellA as
    // "-2 2".
    constexpr GridCell CellA{-2, 2};
    constexpr GridCell CellB{2, 2};

    // The sell button's colour: opaque dark red. Each menu case compares the "Sell Tower" button
    // against it.
    ImU32 SellRed() { return ImGui::ColorConvertFloat4ToU32(ImVec4(0.5f, 0.0f, 0.0f, 1.0f)); }

    // Returns null unless the window was active this frame. A window the library still keeps after
    // it closes therefore counts as absent, which is what the close tests check.
    ImGuiWindow* Menu()
    {
        ImGuiWindow* pWindow = ImGui::FindWindowByName("Tower Upgrade Menu");
        return pWindow != nullptr && pWindow->Active ? pWindow : nullptr;
    }

    // Tests openness by the menu's heading text rather than by the window, so it also works where
    // no window lookup is done.
    bool MenuOpen(GameUiDriver& game) { return game.Shows("Upgrade menu:"); }

    // Rectangles of a colour drawn inside the upgrade menu, relative to its top-left corner.
    std::vector<ScreenRect> InMenu(const std::vector<ScreenRect>& rects)
    {
        // Stays empty when the menu is closed, so callers see zero rectangles rather than a
        // failure.
        std::vector<ScreenRect> found;
        ImGuiWindow* pWindow = Menu();
        if (pWindow == nullptr)
            return found;
        for (const ScreenRect& r : rects)
        {
            // Keeps only rectangles lying wholly inside the window. One that crosses an edge is
            // dropped, not clipped.
            if (r.min.x >= pWindow->Pos.x && r.min.y >= pWindow->Pos.y &&
                r.max.x <= pWindow->Pos.x + pWindow->Size.x && r.max.y <= pWindow->Pos.y + pWindow->Size.y)
                found.push_back({ImVec2(r.min.x - pWindow->Pos.x, r.min.y - pWindow->Pos.y),
                                 ImVec2(r.max.x - pWindow->Pos.x, r.max.y - pWindow->Pos.y), r.colour});
        }
        return found;
    }

    // A match with a tower of `kind` bought on `cell` and raised to `level`.
    void BuildTower(GameUiDriver& game, int kind, GridCell cell, int level = 1)
    {
        // A balance large enough for the purchase. Callers that care about coins overwrite it
        // afterwards, as the menu cases do with the upgrade price.
        game.World().coins = 1000.0f;
        // gtest's ASSERT in a void helper returns only from the helper. The calling test carries
        // on, so later checks there may fail as well.
        ASSERT_TRUE(game.Match().BuyTower(kind, cell));
        Tower* pTower = game.TowerAt(cell);
        ASSERT_NE(pTower, nullptr);
        // Raises the level by calling Upgrade directly rather than through the menu: level 3 means
        // two calls.
        for (int l = 1; l < level; ++l)
            pTower->Upgrade();
    }
}

// ---------------------------------------------------------------------------------------------
// What the window shows, for each kind and level.

struct Box
{
    // Corners of an expected green rectangle, in pixels from the menu's top-left corner, as
    // returned by InMenu.
    float x0, y0, x1, y1;
};

struct MenuCase
{
    const char* name;
    int kind;
    int level;
    const char* title;
    // Text drawn over each of the three bars: "now->next" below level 3 and a single value at
    // level 3.
    const char* overlays[3];
    // Expected fill of each 200-pixel bar. The cases fit next value / 100, / 1000 and / 10 per
    // row: Archer level 1 gives 30/100 = 0.3, 700/1000 = 0.7 and 6/10 = 0.6.
    float fractions[3];
    int gains; // green rectangles: 3 below level 3, none at level 3
    // The green span runs from the current value's end to the next value's end. For Archer level
    // 1, row 0 (20->30) covers x 79 + 0.2*200 = 119 to 79 + 0.3*200 = 139, and y 60 to 79.
    Box gain[3];
    // Label of the upgrade button. At level 3 it reads that the tower is at max level.
    const char* upgrade;
    float price; // 0: no upgrade
};

// gtest prints a parameter through this overload, so a failure names the case instead of dumping
// bytes.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class UpgradeMenuTest : public testing::TestWithParam<MenuCase>
{
};

TEST_P(UpgradeMenuTest, ShowsTheTowerItsNextLevelAndTheGain)
{
    const MenuCase& c = GetParam();
    // A fresh driver per case keeps coins, towers and prices from leaking between cases.
    GameUiDriver game;
    BuildTower(game, c.kind, CellA, c.level);
    // Coins set to exactly the upgrade price, so the live-button check below tests the boundary.
    game.World().coins = c.price;
    game.ClickCell(CellA);
    ASSERT_TRUE(MenuOpen(game));
    // Parks the pointer above the menu, which starts at y 554, and away from its buttons before
    // colours are read.
    game.MoveMouse(ImVec2(600.0f, 300.0f));

    ImGuiWindow* pWindow = Menu();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->Flags, 0x214D);
    EXPECT_FLOAT_EQ(pWindow->Pos.x, 0.0f);
    // The menu's bottom sits on the display's bottom edge: 768 - 214 = 554.
    EXPECT_FLOAT_EQ(pWindow->Pos.y, H - MenuHeight);
    // The window's height is exactly what it was opened for: it sits on the bottom edge.
    EXPECT_FLOAT_EQ(pWindow->Size.y, MenuHeight);

    EXPECT_TRUE(game.Shows(c.title)) << c.title;
    ScreenTextRun run;
    for (int row = 0; row < 3; ++row)
    {
        // Each overlay must be found on screen below the window's top, i.e. inside the menu and
        // not somewhere else with the same text.
        ASSERT_TRUE(game.Locate(c.overlays[row], run)) << c.overlays[row];
        EXPECT_GT(run.min.y, pWindow->Pos.y) << c.overlays[row];
    }

    // Bars 200 wide, 79 pixels from the left edge, filled to the next level's value.
    std::vector<ScreenRect> fills = InMenu(game.RectsOfColour(ImGui::GetColorU32(ImGuiCol_PlotHistogram)));
    // One fill rectangle per row. Any other use of the histogram colour inside the menu would
    // break this count.
    ASSERT_EQ(fills.size(), 3u);
    // Rows are 23 pixels apart, each bar 19 pixels tall as the gain boxes show.
    const float rowTop[3] = {60.0f, 83.0f, 106.0f};
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_FLOAT_EQ(fills[row].min.x, 79.0f);
        EXPECT_FLOAT_EQ(fills[row].min.y, rowTop[row]);
        // Width over the full bar length must equal the fraction. For example, 0.3 means a
        // 60-pixel fill.
        EXPECT_NEAR(fills[row].Width() / 200.0f, c.fractions[row], 1e-4f) << c.overlays[row];
    }

    // The green gain rectangles in menu coordinates. Level 3 draws none, so its case expects zero.
    std::vector<ScreenRect> gains = InMenu(game.RectsOfColour(GainColour));
    ASSERT_EQ(static_cast<int>(gains.size()), c.gains);
    for (int row = 0; row < c.gains; ++row)
    {
        // Tolerance 1e-3: the edges are whole pixels derived from the figures above.
        EXPECT_NEAR(gains[row].min.x, c.gain[row].x0, 1e-3f) << "row " << row;
        EXPECT_NEAR(gains[row].min.y, c.gain[row].y0, 1e-3f) << "row " << row;
        EXPECT_NEAR(gains[row].max.x, c.gain[row].x1, 1e-3f) << "row " << row;
        EXPECT_NEAR(gains[row].max.y, c.gain[row].y1, 1e-3f) << "row " << row;
    }

    // The sell button keeps its red colour at every level, including max level.
    EXPECT_EQ(game.ButtonColour("Sell Tower"), SellRed());
    // With exactly the price the upgrade is live; a coin less and it is greyed.
    EXPECT_EQ(game.ButtonColour(c.upgrade), c.price > 0.0f ? LiveButton() : GreyedButton()) << c.upgrade;
    // Price 0 marks the max-level case, whose button is greyed regardless of coins.
    if (c.price > 0.0f)
    {
        // One coin short of the price must grey the button again, pinning the comparison as "coins
        // >= price".
        game.World().coins = c.price - 1.0f;
        EXPECT_EQ(game.ButtonColour(c.upgrade), GreyedButton()) << c.upgrade;
    }
}

// Level 3 fractions repeat level 2's next values, since the bars show the current, final figures.
INSTANTIATE_TEST_SUITE_P(
    KindsAndLevels, UpgradeMenuTest,
    testing::Values(
        MenuCase{"ArcherLevel1", TowerKind::Archer, 1, "Archer Tower (Level 1)", {"20->30", "500->700", "5->6"},
                 {0.3f, 0.7f, 0.6f}, 3,
                 {{119, 60, 139, 79}, {179, 83, 219, 102}, {179, 106, 199, 125}}, "Upgrade Tower (200 Coins)", 200.0f},
        MenuCase{"ArcherLevel2", TowerKind::Archer, 2, "Archer Tower (Level 2)", {"30->50", "700->800", "6->7"},
                 {0.5f, 0.8f, 0.7f}, 3,
                 {{139, 60, 179, 79}, {219, 83, 239, 102}, {199, 106, 219, 125}}, "Upgrade Tower (600 Coins)", 600.0f},
        MenuCase{"ArcherLevel3", TowerKind::Archer, 3, "Archer Tower (Level 3)", {"50", "800", "7"},
                 {0.5f, 0.8f, 0.7f}, 0, {}, "Tower is already max level", 0.0f},
        MenuCase{"CanonLevel1", TowerKind::Canon, 1, "Canon Tower (Level 1)", {"50->70", "300->400", "2->3"},
                 {0.7f, 0.4f, 0.3f}, 3,
                 {{179, 60, 219, 79}, {139, 83, 159, 102}, {119, 106, 139, 125}}, "Upgrade Tower (300 Coins)", 300.0f},
        MenuCase{"CanonLevel2", TowerKind::Canon, 2, "Canon Tower (Level 2)", {"70->90", "400->500", "3->4"},
                 {0.9f, 0.5f, 0.4f}, 3,
                 {{219, 60, 259, 79}, {159, 83, 179, 102}, {139, 106, 159, 125}}, "Upgrade Tower (800 Coins)", 800.0f},
        MenuCase{"CanonLevel3", TowerKind::Canon, 3, "Canon Tower (Level 3)", {"90", "500", "4"},
                 {0.9f, 0.5f, 0.4f}, 0, {}, "Tower is already max level", 0.0f}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// Vertex order in a draw list is drawing order. Every green vertex coming before the first shadow
// vertex means the text and its shadow are painted over the gain.
TEST(UpgradeMenu, FiguresAreDrawnOverTheGreenWithAShadow)
{
    // At level 2 "700->800" does not fit beside the fill (to x 239) and lies over the green.
    GameUiDriver game;
    BuildTower(game, TowerKind::Archer, CellA, 2);
    game.ClickCell(CellA);
    ASSERT_NE(Menu(), nullptr);
    const ImDrawList* pList = Menu()->DrawList;
    // Index of the last vertex in the gain colour; -1 if none was drawn.
    int lastGreen = -1;
    // Index of the first vertex in the shadow colour; -1 if none was drawn.
    int firstShadow = -1;
    for (int i = 0; i < pList->VtxBuffer.Size; ++i)
    {
        if (pList->VtxBuffer[i].col == GainColour)
            lastGreen = i;
        if (pList->VtxBuffer[i].col == OverlayShadowColour && firstShadow < 0)
            firstShadow = i;
    }
    ASSERT_GE(lastGreen, 0);
    ASSERT_GE(firstShadow, 0);
    EXPECT_LT(lastGreen, firstShadow);

    // Where the library would put it: at the bar's right end, less the inner spacing.
    ScreenTextRun range;
    ASSERT_TRUE(game.Locate("700->800", range));
    // 279 is the bar's right end (79 + 200); the text is right-aligned against it, less 4 pixels
    // of inner spacing.
    EXPECT_NEAR(range.min.x, 279.0f - 4.0f - 56.0f, 1.0f);
    // Left of 239, where the green ends for row 1 at level 2, so the text overlaps the gain.
    EXPECT_LT(range.min.x, 239.0f);
}

TEST(UpgradeMenu, OnATallerDisplayItStillSitsOnTheBottomEdge)
{
    // A 1600 x 1000 display: the menu's top must move to 1000 - 214 = 786.
    GameUiDriver game(16, 1600.0f, 1000.0f);
    BuildTower(game, TowerKind::Archer, CellA);
    game.ClickCell(CellA);
    ImGuiWindow* pWindow = Menu();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_FLOAT_EQ(pWindow->Pos.y, 1000.0f - MenuHeight);
    EXPECT_FLOAT_EQ(pWindow->Pos.y + pWindow->Size.y, 1000.0f);
}

// ---------------------------------------------------------------------------------------------
// Upgrading.

TEST(UpgradeMenu, UpgradingTakesThePriceAndShowsTheNextLevel)
{
    GameUiDriver game;
    // A Canon at level 1, whose upgrade costs 300 per the menu cases.
    BuildTower(game, TowerKind::Canon, CellA);
    // Exactly the price, so the balance falls to zero after the upgrade.
    game.World().coins = 300.0f;
    game.ClickCell(CellA);
    ASSERT_TRUE(game.Click("Upgrade Tower (300 Coins)"));

    const Tower* pTower = game.TowerAt(CellA);
    ASSERT_NE(pTower, nullptr);
    EXPECT_EQ(pTower->level, 2);
    EXPECT_FLOAT_EQ(pTower->stats[0].damage, 70.0f);
    // The upgrade also changes the tower's scale, not just its figures.
    EXPECT_FLOAT_EQ(pTower->transform.scale.x, 40.0f);
    EXPECT_FLOAT_EQ(game.World().coins, 0.0f);
    EXPECT_FLOAT_EQ(game.World().totalCoins, 50.0f);
    // Exactly one upgrade sound, at full volume.
    ASSERT_EQ(game.Match().Audio().CountPlays(game.Match().Assets().towerUpgradeSound), 1);
    EXPECT_FLOAT_EQ(game.Match().Audio().played.back().volume, 1.0f);

    // Still open, on the new level; the next upgrade is out of reach.
    EXPECT_TRUE(pTower->selected);
    EXPECT_TRUE(game.Shows("Canon Tower (Level 2)"));
    EXPECT_TRUE(game.Shows("70->90"));
    // Zero coins against an 800 price: greyed.
    EXPECT_EQ(game.ButtonColour("Upgrade Tower (800 Coins)"), GreyedButton());
    // A greyed button still takes the click; the checks after it show the click changes neither
    // level nor coins.
    ASSERT_TRUE(game.Click("Upgrade Tower (800 Coins)"));
    EXPECT_EQ(pTower->level, 2);
    EXPECT_FLOAT_EQ(game.World().coins, 0.0f);
}

TEST(UpgradeMenu, AMaxLevelTowerOffersNoUpgrade)
{
    GameUiDriver game;
    BuildTower(game, TowerKind::Archer, CellA, 3);
    game.World().coins = 5000.0f;
    game.ClickCell(CellA);
    // The max-level label is itself a clickable button that does nothing. Even 5000 coins buy no
    // fourth level.
    ASSERT_TRUE(game.Click("Tower is already max level"));
    EXPECT_EQ(game.TowerAt(CellA)->level, 3);
    EXPECT_FLOAT_EQ(game.World().coins, 5000.0f);
    EXPECT_FALSE(game.Shows("Upgrade Tower"));
}

// ---------------------------------------------------------------------------------------------
// The target priority: the button, its key and its pad button step through the four, each a
// journaled command; an upgrade keeps the choice.

TEST(UpgradeMenu, TheTargetButtonItsKeyAndItsPadButtonCycleThePriority)
{
    GameUiDriver game;
    BuildTower(game, TowerKind::Archer, CellA);
    BuildTower(game, TowerKind::Canon, CellB);
    game.ClickCell(CellA);
    ASSERT_TRUE(MenuOpen(game));
    // Each step moves the priority one place: Nearest, First, Strongest, Weakest, then back to
    // Nearest.
    ASSERT_TRUE(game.Click("Target: Nearest"));
    EXPECT_EQ(game.TowerAt(CellA)->targetPriority, TargetPriority::First);
    EXPECT_TRUE(game.Shows("Target: First"));

    // The pointer leaves the menu before the key is pressed.
    game.MoveMouse(ImVec2(600.0f, 300.0f));
    // The key steps forward like the button: First becomes Strongest.
    game.PressKey('T');
    EXPECT_EQ(game.TowerAt(CellA)->targetPriority, TargetPriority::Strongest);
    game.World().coins = 1000.0f;
    // An upgrade in between must keep the chosen priority, as the shown label then confirms.
    ASSERT_TRUE(game.Click("Upgrade Tower (200 Coins)"));
    EXPECT_EQ(game.TowerAt(CellA)->level, 2);
    EXPECT_TRUE(game.Shows("Target: Strongest"));

    // The pad's left direction also steps forward here: Strongest becomes Weakest.
    game.PressNav(ImGuiNavInput_DpadLeft);
    EXPECT_EQ(game.TowerAt(CellA)->targetPriority, TargetPriority::Weakest);
    game.PressKey('T');
    EXPECT_EQ(game.TowerAt(CellA)->targetPriority, TargetPriority::Nearest);
    // Only the selected tower changed.
    EXPECT_EQ(game.TowerAt(CellB)->targetPriority, TargetPriority::Nearest);

    // Collects only target commands from the journal, in order. Each formats as "target column row
    // priority".
    std::string targets;
    for (const TimedCommand& timed : game.Match().Game().GetJournal().commands)
        if (timed.command.type == PlayerCommand::Type::Target)
            targets += FormatCommand(timed.command) + ";";
    EXPECT_EQ(targets, "target -2 2 first;target -2 2 strongest;target -2 2 weakest;target -2 2 nearest;");
    // Without a selection the key does nothing.
    game.ClickCell(CellA, 1);
    game.PressKey('T');
    EXPECT_EQ(game.TowerAt(CellA)->targetPriority, TargetPriority::Nearest);
}

namespace
{
    // The centre of what is drawn in the target marker's colour over the scene; none when nothing is.
    std::optional<ImVec2> MarkerCentre()
    {
        // The marker's colour: an opaque yellow. Only vertices of exactly this colour count.
        const ImU32 colour = ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 0.85f, 0.2f, 1.0f));
        const ImDrawList* pList = ImGui::GetBackgroundDrawList();
        // Start bounds inverted so the first matching vertex sets both corners.
        ImVec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
        bool any = false;
        for (const ImDrawVert& v : pList->VtxBuffer)
        {
            if (v.col != colour)
                continue;
            any = true;
            lo = ImVec2(std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y));
            hi = ImVec2(std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y));
        }
        if (!any)
            return std::nullopt;
        // The midpoint of the bounding box of all matching vertices, taken as the mark's centre on
        // screen.
        return ImVec2((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f);
    }
}

TEST(UpgradeMenu, TheSelectedTowersTargetIsMarkedWhereItsPriorityFindsIt)
{
    GameUiDriver game;
    BuildTower(game, TowerKind::Archer, CellA);
    // Two ships standing still in range: a weaker one near the gun, a stronger one farther off
    // (both outlast the test under the archer's fire).
    auto addShip = [&](const glm::vec3& position, float health) -> Ship& {
        // Ships use the match's physics engine so the real update moves them.
        Handle<Ship> ship = game.World().ships.Add(game.Match().App().GetPhysicsEngine());
        ship->Init(glm::vec3(1500.0f, -15.0f, 0.0f), 1, ShipKind::Normal, 1, game.World().random);
        ship->transform.position = position;
        // Both transform and physics body are placed, so neither pulls the ship back.
        ship->physics.SetPosition(position);
        ship->physics.SetVelocity(glm::vec3(0.0f));
        // Zero speed and steering force keep the ship standing still while frames run.
        ship->steering.maxSpeed = 0.0f;
        ship->steering.maxForce = 0.0f;
        ship->health = health;
        return *ship;
    };
    // 100 units from the tower's cell centre, so Nearest picks this ship.
    const Ship& weak = addShip(CellToWorld(CellA) + glm::vec3(100.0f, 100.0f, 0.0f), 1000.0f);
    // 300 units away on the other side with five times the health, so Strongest picks this one.
    const Ship& strong = addShip(CellToWorld(CellA) + glm::vec3(-300.0f, 100.0f, 0.0f), 5000.0f);
    auto pixelOf = [&](const Ship& ship) {
        glm::vec2 p(0.0f);
        // Projects the ship's position through the layer's camera to display pixels. The EXPECT
        // fails if the point is not on screen.
        EXPECT_TRUE(WorldToScreen(game.Layer().GetCamera(), ship.transform.position,
                                  glm::vec2(game.IO().DisplaySize.x, game.IO().DisplaySize.y), p));
        return p;
    };
    // One frame with no selection: no marker may be drawn.
    game.Frame();
    EXPECT_FALSE(MarkerCentre().has_value()) << "no tower selected, no mark";

    game.ClickCell(CellA);
    ASSERT_TRUE(MenuOpen(game));
    std::optional<ImVec2> mark = MarkerCentre();
    ASSERT_TRUE(mark.has_value());
    // 1.5 pixels allows for rounding between the projection and the marker's drawn shape.
    EXPECT_NEAR(mark->x, pixelOf(weak).x, 1.5f);
    EXPECT_NEAR(mark->y, pixelOf(weak).y, 1.5f);

    game.MoveMouse(ImVec2(600.0f, 300.0f));
    // Two presses: Nearest to First, then First to Strongest.
    game.PressKey('T');
    game.PressKey('T');
    ASSERT_EQ(game.TowerAt(CellA)->targetPriority, TargetPriority::Strongest);
    mark = MarkerCentre();
    ASSERT_TRUE(mark.has_value());
    EXPECT_NEAR(mark->x, pixelOf(strong).x, 1.5f);
    EXPECT_NEAR(mark->y, pixelOf(strong).y, 1.5f);
}

// ---------------------------------------------------------------------------------------------
// Selling: half of the kind's current price plus the upgrades paid, all halved.

struct SellCase
{
    // Used only as the case's printed name.
    const char* name;
    int kind;
    // The earlier purchases raise the kind's price, which in turn changes the refund.
    int purchases; // towers of the kind bought, the last one on CellA
    int level;
    // Across the cases, refund = priceAfter / 2 + upgrades paid / 2. For example, the second
    // Archer at level 3 gives 20/2 + (200 + 600)/2 = 410.
    float refund;
    // The kind's price after the sale. The third Canon leaves 40, half of what the purchases had
    // raised it to.
    float priceAfter;
};

void PrintTo(const SellCase& c, std::ostream* os) { *os << c.name; }

class SellTest : public testing::TestWithParam<SellCase>
{
};

TEST_P(SellTest, RefundsAndHalvesThePrice)
{
    const SellCase& c = GetParam();
    GameUiDriver game;
    // Enough for every purchase, the last tower's upgrades included.
    game.World().coins = 100000.0f;
    for (int i = 1; i < c.purchases; ++i)
        ASSERT_TRUE(game.Match().BuyTower(c.kind, GridCell{-3 + i, -3}));
    BuildTower(game, c.kind, CellA, c.level);
    // A known balance after buying, so the refund is the exact difference.
    const float coins = 500.0f;
    game.World().coins = coins;
    // Selling must not change the lifetime coin total or the placed-tower count; both are read
    // here for comparison.
    const float total = game.World().totalCoins;
    const int placed = game.World().towersPlaced;

    game.ClickCell(CellA);
    ASSERT_TRUE(game.Click("Sell Tower"));
    EXPECT_FLOAT_EQ(game.World().coins, coins + c.refund);
    EXPECT_FLOAT_EQ(c.kind == TowerKind::Archer ? game.World().archerPrice : game.World().canonPrice, c.priceAfter);
    EXPECT_EQ(game.TowerAt(CellA), nullptr);
    EXPECT_EQ(game.World().towers.Count(), c.purchases - 1);
    EXPECT_FALSE(MenuOpen(game));
    // With no selection left, the shop reports cell {0, 0}.
    EXPECT_EQ(game.Shop().GetSelectedTowerCell(), (GridCell{0, 0}));
    EXPECT_FLOAT_EQ(game.World().totalCoins, total);
    EXPECT_EQ(game.World().towersPlaced, placed);
}

INSTANTIATE_TEST_SUITE_P(
    Refunds, SellTest,
    testing::Values(SellCase{"OnlyArcher", TowerKind::Archer, 1, 1, 5.0f, 10.0f},
                    SellCase{"OnlyArcherAtLevel3", TowerKind::Archer, 1, 3, 405.0f, 10.0f},
                    SellCase{"ThirdCanonAtLevel2", TowerKind::Canon, 3, 2, 170.0f, 40.0f},
                    SellCase{"SecondArcherAtLevel3", TowerKind::Archer, 2, 3, 410.0f, 20.0f}),
    [](const testing::TestParamInfo<SellCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Selecting and closing.

TEST(Selection, AClickOnAnotherTowerMovesTheSelection)
{
    GameUiDriver game;
    BuildTower(game, TowerKind::Archer, CellA);
    BuildTower(game, TowerKind::Canon, CellB);
    game.ClickCell(CellA);
    EXPECT_TRUE(game.TowerAt(CellA)->selected);
    EXPECT_TRUE(game.Shows("Archer Tower (Level 1)"));

    game.ClickCell(CellB);
    EXPECT_FALSE(game.TowerAt(CellA)->selected);
    EXPECT_TRUE(game.TowerAt(CellB)->selected);
    // The shop follows the new selection too, not just the towers' flags.
    EXPECT_EQ(game.Shop().GetSelectedTowerCell(), CellB);
    EXPECT_TRUE(game.Shows("Canon Tower (Level 1)"));
    EXPECT_FALSE(game.Shows("Archer Tower (Level 1)"));

    // A second click on the selected tower keeps it.
    game.ClickCell(CellB);
    EXPECT_TRUE(game.TowerAt(CellB)->selected);
    EXPECT_TRUE(MenuOpen(game));
}

TEST(Selection, ClickingAWindowOverAnotherTowerActsOnTheSelectedOne)
{
    GameUiDriver game;
    BuildTower(game, TowerKind::Archer, CellA);
    game.ClickCell(CellA);
    ScreenTextRun sell;
    ASSERT_TRUE(game.Locate("Sell Tower", sell));

    // A second tower stands on the ground seen behind the "Sell Tower" button.
    glm::vec3 ground;
    // Finds the ground point seen behind the button's centre on the 1024 x 768 display.
    ASSERT_TRUE(PickGroundPoint(game.Cam(), glm::vec2(sell.Centre().x, sell.Centre().y),
                                glm::vec2(1024.0f, H), ground));
    const GridCell behind = WorldToCell(ground);
    // The cell behind must differ from CellA, or the test would not tell the two towers apart.
    ASSERT_NE(behind, CellA);
    game.World().coins = 1000.0f;
    ASSERT_TRUE(game.Match().BuyTower(TowerKind::Canon, behind));

    // The click lands on the window, so it sells the selected tower and does not select the one
    // behind.
    ASSERT_TRUE(game.Click("Sell Tower"));
    EXPECT_EQ(game.TowerAt(CellA), nullptr);
    ASSERT_NE(game.TowerAt(behind), nullptr);
    EXPECT_FALSE(game.TowerAt(behind)->selected);
}

struct CloseCase
{
    const char* name;
    // The action that should close the menu. It runs before one more frame.
    std::function<void(GameUiDriver&)> act;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseTest : public testing::TestWithParam<CloseCase>
{
};

TEST_P(CloseTest, ClosesTheMenuAndClearsTheHighlight)
{
    GameUiDriver game;
    BuildTower(game, TowerKind::Archer, CellA);
    game.ClickCell(CellA);
    ASSERT_TRUE(MenuOpen(game));
    ASSERT_TRUE(game.TowerAt(CellA)->selected);

    // Each action is followed by a frame, so a change made in the action shows up before the
    // checks.
    GetParam().act(game);
    game.Frame();
    EXPECT_FALSE(MenuOpen(game));
    EXPECT_EQ(Menu(), nullptr);
    ASSERT_NE(game.TowerAt(CellA), nullptr);
    EXPECT_FALSE(game.TowerAt(CellA)->selected);
    EXPECT_EQ(game.Shop().GetSelectedTowerCell(), (GridCell{0, 0}));
    // The cleared selection reads level 1 and kind None.
    EXPECT_EQ(game.Shop().GetSelectedTower().level, 1);
    EXPECT_EQ(game.Shop().GetSelectedTower().kind, TowerKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Closers, CloseTest,
    testing::Values(CloseCase{"CloseButton", [](GameUiDriver& g) { ASSERT_TRUE(g.Click("X")); }},
                    CloseCase{"RightClick", [](GameUiDriver& g) { g.ClickCell({3, -3}, 1); }},
                    CloseCase{"ClickOnTheEmptyMap", [](GameUiDriver& g) { g.ClickCell({3, -3}); }},
                    CloseCase{"ArrowKey",
                              [](GameUiDriver& g) {
                                  // Up is held for a frame and released, so the key is seen as
                                  // down once.
                                  g.HoldKey(InputKeys::Up, true);
                                  g.Frame();
                                  g.HoldKey(InputKeys::Up, false);
                              }},
                    CloseCase{"StartPlacing", [](GameUiDriver& g) { ASSERT_TRUE(g.Click("Buy Canon Tower")); }}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST(Selection, NoClickSelectsWhilePlacing)
{
    GameUiDriver game;
    BuildTower(game, TowerKind::Archer, CellA);
    // Enters placement mode with an Archer.
    ASSERT_TRUE(game.Click("Buy Archer Tower"));
    // In placement mode a click on an existing tower neither selects it nor places a second tower
    // there, as the count of 1 shows.
    game.ClickCell(CellA);
    EXPECT_FALSE(game.TowerAt(CellA)->selected);
    EXPECT_FALSE(MenuOpen(game));
    EXPECT_EQ(game.World().towers.Count(), 1);
}

// ---------------------------------------------------------------------------------------------
// The heads-up windows at the interface scales a player picks (a 4K display at 200 %, a handheld
// at 150 %) and at 100 %: each on the display, no label cut, the upgrade menu on the bottom edge.

struct HudScaleCase
{
    float width;
    float height;
    float scale;
};

// Printed as "WxH at S" in failure output.
void PrintTo(const HudScaleCase& c, std::ostream* os) { *os << c.width << "x" << c.height << " at " << c.scale; }

class HudScaleTest : public testing::TestWithParam<HudScaleCase>
{
};

namespace
{
    void ExpectNothingCutOff(const char* what)
    {
        // Each fault is a separate non-fatal failure, so one run lists every cut label and the
        // test carries on.
        for (const LayoutFault& fault : FindLayoutFaults())
            ADD_FAILURE() << what << ": " << DescribeLayoutFault(fault);
    }
}

TEST_P(HudScaleTest, EveryWindowFitsAndNoLabelIsCut)
{
    const HudScaleCase& c = GetParam();
    GameUiDriver game(16, c.width, c.height, c.scale);
    game.World().coins = 1000.0f;
    // Two frames before checking, so the windows have been laid out at this size and scale.
    game.Frames(2);
    ExpectNothingCutOff("the match");

    // Buys through the kind's own label, which must itself be visible and unclipped to be clicked.
    ASSERT_TRUE(game.Click(FindTowerKind(TowerKind::Canon)->buyLabel));
    game.Frames(2);
    EXPECT_TRUE(game.Shows("Info about the Canon Tower:"));
    ExpectNothingCutOff("placing");
    // Cancels placement, so the later cell click selects instead of placing.
    ASSERT_TRUE(game.Click("Cancel Canon Tower"));

    BuildTower(game, TowerKind::Archer, CellA, 2);
    game.ClickCell(CellA);
    // The pointer is moved away so it rests on no window.
    game.MoveMouseAway();
    game.Frames(2);
    ASSERT_TRUE(MenuOpen(game));
    ASSERT_NE(Menu(), nullptr);
    EXPECT_FLOAT_EQ(Menu()->Pos.x, 0.0f);
    // The bottom edge equals the display height at every scale, not just at 768.
    EXPECT_FLOAT_EQ(Menu()->Pos.y + Menu()->Size.y, c.height) << "on the bottom edge";
    ExpectNothingCutOff("the upgrade menu");

    // Alt: the debug section under the figures.
    game.HoldAlt(true);
    game.Frames(3);
    game.HoldAlt(false);
    ExpectNothingCutOff("the debug section");

    // The final wave's boss and its bar.
    game.World().wave = 3;
    game.Frames(3);
    ASSERT_TRUE(game.Shows("Boss health"));
    ExpectNothingCutOff("the boss bar");
}

INSTANTIATE_TEST_SUITE_P(Scales, HudScaleTest,
                         testing::Values(HudScaleCase{3840.0f, 2160.0f, 2.0f}, HudScaleCase{1280.0f, 800.0f, 1.5f},
                                         HudScaleCase{1024.0f, 768.0f, 1.0f}),
                         [](const testing::TestParamInfo<HudScaleCase>& info) {
                             // gtest parameter names allow only letters, digits and underscores.
                             // So the scale is written as a whole percentage, e.g.
                             // "3840x2160_at200".
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height)) + "_at" +
                                    std::to_string(static_cast<int>(info.param.scale * 100.0f));
                         });
