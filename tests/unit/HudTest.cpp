// The in-game menu, played through its buttons and the map as a player would: buying and
// placing towers, the placement rules, the gamepad confirmation, the debug section and its
// tower tooltip, and the boss health bar.
//
// [SECTION] The top-left window
// [SECTION] Buy buttons: live or greyed
// [SECTION] Placing with the mouse
// [SECTION] Gamepad placement
// [SECTION] The debug section (Alt) and its tooltip
// [SECTION] The boss health bar

#include "GameUiDriver.h"

#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/MapGrid.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Zorva;
using Zorva::Test::GameUiDriver;
using Zorva::Test::GreyedButton;
using Zorva::Test::LiveButton;
using Zorva::Test::ScreenTextRun;

namespace
{
    constexpr uint32_t GunArcherMesh = 5; // the match driver's ids, as a real start-up gives them
    constexpr uint32_t TurretBaseMesh = 4;

    int TowerCount(GameUiDriver& game) { return game.World().towers.Count(); }

    // Draws of one mesh in the last frame.
    std::vector<RenderCommand> DrawsOf(GameUiDriver& game, uint32_t meshId)
    {
        std::vector<RenderCommand> found;
        for (const RenderCommand& command : game.Match().Device().draws)
            if (command.meshId == meshId)
                found.push_back(command);
        return found;
    }
}

// [SECTION] The top-left window.

TEST(Hud, ShowsCoinsWaveLivesAndBothBuyRowsInTheTopLeftCorner)
{
    GameUiDriver game;
    ImGuiWindow* pWindow = ImGui::FindWindowByName("InGame Menu");
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->Pos.x, 0.0f);
    EXPECT_EQ(pWindow->Pos.y, 0.0f);
    EXPECT_EQ(pWindow->Flags, 0x214D);
    for (const char* text : {"Coins: 50.00", "Wave:  0", "Lives: 100", "Buy Archer Tower", "Buy Canon Tower"})
        EXPECT_TRUE(game.Shows(text)) << text;
    EXPECT_EQ(game.Count("Costs: 10"), 2);
    // Without placement there is no information, no cancel button and no debug section.
    EXPECT_FALSE(game.Shows("Cancel Archer Tower"));
    EXPECT_FALSE(game.Shows("Controller not in use"));

    const ScreenTextRun* pArcher = game.Text().Find("Buy Archer Tower");
    const Zorva::Test::ScreenRect* pButton = game.Text().RectAt(pArcher->Centre());
    ASSERT_NE(pButton, nullptr);
    EXPECT_FLOAT_EQ(pButton->Width(), 130.0f);
}

TEST(Hud, FiguresAreShownInFullHoweverLarge)
{
    GameUiDriver game;
    game.World().coins = 123456.75f;
    game.World().archerPrice = 10240.0f;
    game.World().canonPrice = 1310720.0f;
    game.World().wave = 2;
    game.World().lives = 1000000;
    game.Frames(2);
    for (const char* text : {"Coins: 123456.75", "Costs: 10240", "Costs: 1310720", "Wave:  2", "Lives: 1000000"})
        EXPECT_TRUE(game.Shows(text)) << text;
}

// [SECTION] Buy buttons: live with coins enough, greyed otherwise; in gamepad mode the kind not being
// placed is greyed as well.

struct BuyCase
{
    const char* name;
    float coins;
    float archerPrice;
    float canonPrice;
    bool gamepad;
    int placing;
    bool archerLive;
    bool canonLive;
};

void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.name; }

class BuyButtonTest : public testing::TestWithParam<BuyCase>
{
};

TEST_P(BuyButtonTest, IsLiveOrGreyed)
{
    const BuyCase& c = GetParam();
    GameUiDriver game;
    game.World().coins = c.coins;
    game.World().archerPrice = c.archerPrice;
    game.World().canonPrice = c.canonPrice;
    game.Match().Layer().SetGamepadMode(c.gamepad);
    game.Command(PlayerCommand{PlayerCommand::Type::Buy, c.placing});
    EXPECT_EQ(game.ButtonColour("Buy Archer Tower"), c.archerLive ? LiveButton() : GreyedButton());
    EXPECT_EQ(game.ButtonColour("Buy Canon Tower"), c.canonLive ? LiveButton() : GreyedButton());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BuyButtonTest,
    testing::Values(BuyCase{"BothAffordable", 50.0f, 10.0f, 10.0f, false, 0, true, true},
                    BuyCase{"ExactlyThePrice", 20.0f, 20.0f, 40.0f, false, 0, true, false},
                    BuyCase{"BelowBothPrices", 9.99f, 10.0f, 10.0f, false, 0, false, false},
                    BuyCase{"MousePlacingArcher", 50.0f, 10.0f, 10.0f, false, 1, true, true},
                    BuyCase{"GamepadNotPlacing", 50.0f, 10.0f, 10.0f, true, 0, true, true},
                    BuyCase{"GamepadPlacingArcher", 50.0f, 10.0f, 10.0f, true, 1, true, false},
                    BuyCase{"GamepadPlacingCanon", 50.0f, 10.0f, 10.0f, true, 2, false, true},
                    BuyCase{"GamepadPlacingPoor", 5.0f, 10.0f, 10.0f, true, 1, false, false}),
    [](const testing::TestParamInfo<BuyCase>& info) { return std::string(info.param.name); });

TEST(Hud, GreyedBuyButtonsDoNothingWithTheMouse)
{
    GameUiDriver game;
    game.World().coins = 9.0f;
    game.Frame();
    ASSERT_TRUE(game.Click("Buy Archer Tower"));
    ASSERT_TRUE(game.Click("Buy Canon Tower"));
    EXPECT_EQ(game.Shop().GetPlacingKind(), 0);
    game.ClickCell({3, 3});
    EXPECT_EQ(TowerCount(game), 0);
    EXPECT_FLOAT_EQ(game.World().coins, 9.0f);
}

// [SECTION] Placing with the mouse.

TEST(Placement, EachPurchaseDoublesThePriceOfItsKind)
{
    GameUiDriver game;
    ASSERT_TRUE(game.BuyAndPlace("Buy Archer Tower", {3, 3}));
    EXPECT_FLOAT_EQ(game.World().coins, 40.0f);
    EXPECT_FLOAT_EQ(game.World().archerPrice, 20.0f);
    EXPECT_TRUE(game.Shows("Coins: 40.00"));
    EXPECT_TRUE(game.Shows("Costs: 20"));
    EXPECT_TRUE(game.Shows("Costs: 10"));

    ASSERT_TRUE(game.BuyAndPlace("Buy Archer Tower", {4, 3}));
    EXPECT_FLOAT_EQ(game.World().coins, 20.0f);
    EXPECT_TRUE(game.Shows("Costs: 40"));
    EXPECT_EQ(game.ButtonColour("Buy Archer Tower"), GreyedButton());

    ASSERT_TRUE(game.BuyAndPlace("Buy Canon Tower", {5, 3}));
    EXPECT_FLOAT_EQ(game.World().coins, 10.0f);
    EXPECT_FLOAT_EQ(game.World().canonPrice, 20.0f);
    EXPECT_EQ(TowerCount(game), 3);
    EXPECT_EQ(game.World().towersPlaced, 3);
    EXPECT_FLOAT_EQ(game.World().totalCoins, 50.0f);
    EXPECT_EQ(game.Match().Audio().CountPlays(game.Match().Assets().towerBuildSound), 3);

    const Tower* pCanon = game.TowerAt({5, 3});
    ASSERT_NE(pCanon, nullptr);
    EXPECT_EQ(pCanon->kind, TowerKind::Canon);
}

struct ContinueCase
{
    const char* name;
    bool shift;
    float coins;
    // Towers built by clicking cells one after another after a single press of the buy button.
    int built;
    bool stillPlacing;
};

void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.name; }

class ContinuePlacingTest : public testing::TestWithParam<ContinueCase>
{
};

TEST_P(ContinuePlacingTest, GoesOnWithShiftWhileTheNextIsAffordable)
{
    const ContinueCase& c = GetParam();
    GameUiDriver game;
    game.World().coins = c.coins;
    game.Frame();
    game.HoldShift(c.shift);
    ASSERT_TRUE(game.Click("Buy Archer Tower"));
    for (int x = -3; x < 3; ++x)
        game.ClickCell({x, 2});
    EXPECT_EQ(TowerCount(game), c.built);
    EXPECT_EQ(game.Shop().GetPlacingKind(), c.stillPlacing ? TowerKind::Archer : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ContinuePlacingTest,
    // 10, 20, 40, 80, ... : with 50 coins the third (40) is out of reach after two (30).
    testing::Values(ContinueCase{"ShiftWithFiftyCoins", true, 50.0f, 2, false},
                    ContinueCase{"NoShift", false, 50.0f, 1, false},
                    ContinueCase{"ShiftWithPlenty", true, 10000.0f, 6, true},
                    ContinueCase{"ShiftButTheSecondIsTooDear", true, 29.0f, 1, false},
                    ContinueCase{"ShiftWithJustEnoughForTwo", true, 30.0f, 2, false}),
    [](const testing::TestParamInfo<ContinueCase>& info) { return std::string(info.param.name); });

struct CellCase
{
    GridCell cell;
    bool buildable;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << "(" << c.cell.x << ", " << c.cell.y << ")"; }

class BlockedCellTest : public testing::TestWithParam<CellCase>
{
};

// With portals P1 (-11, -11) and P5 (15, 0): the 3 x 3 blocks around them and the core.
TEST_P(BlockedCellTest, BuildsOnlyOnFreeCellsAndPreviewsInRedAroundCoreAndPortals)
{
    const CellCase& c = GetParam();
    GameUiDriver game(1 | 16);
    game.World().coins = 1000.0f;
    // Slide the camera over the cell so the player can point at it.
    game.Cam().transform.position = CellToWorld(c.cell) + glm::vec3(0.0f, 900.0f, 520.0f);
    game.Frame();
    ASSERT_TRUE(game.Click("Buy Archer Tower"));
    game.HoverCell(c.cell);
    ASSERT_EQ(game.Layer().GetHoveredCell(), c.cell);
    EXPECT_EQ(game.Layer().IsPlacementBlocked(), !c.buildable);

    // The preview: gun over base, white on a free cell, red on a blocked one.
    const std::vector<RenderCommand> guns = DrawsOf(game, GunArcherMesh);
    const std::vector<RenderCommand> bases = DrawsOf(game, TurretBaseMesh);
    ASSERT_EQ(guns.size(), 1u);
    ASSERT_EQ(bases.size(), 1u);
    const glm::vec4 tint = c.buildable ? glm::vec4(1.0f) : glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(guns[0].color, tint);
    EXPECT_EQ(bases[0].color, tint);
    EXPECT_EQ(glm::vec3(bases[0].model[3]), CellToWorld(c.cell));
    EXPECT_EQ(glm::vec3(guns[0].model[3]), CellToWorld(c.cell) + glm::vec3(0.0f, 60.0f, 0.0f));

    game.ClickCell(c.cell);
    EXPECT_EQ(TowerCount(game), c.buildable ? 1 : 0);
    EXPECT_FLOAT_EQ(game.World().coins, c.buildable ? 990.0f : 1000.0f);
    // A refused click keeps the placement going.
    EXPECT_EQ(game.Shop().GetPlacingKind(), c.buildable ? 0 : TowerKind::Archer);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, BlockedCellTest,
    testing::Values(CellCase{{0, 0}, false}, CellCase{{1, 1}, false}, CellCase{{-1, 1}, false},
                    CellCase{{1, -1}, false}, CellCase{{2, 0}, true}, CellCase{{0, -2}, true},
                    CellCase{{-2, 2}, true}, CellCase{{15, 0}, false}, CellCase{{14, 1}, false},
                    CellCase{{16, -1}, false}, CellCase{{13, 0}, true}, CellCase{{15, 2}, true},
                    CellCase{{-11, -11}, false}, CellCase{{-12, -10}, false}, CellCase{{-9, -11}, true},
                    // Far outside the portals' ring there is no boundary.
                    CellCase{{40, -37}, true}));

TEST(Placement, HoveringATowerTintsItRedInsteadOfAPreview)
{
    GameUiDriver game;
    game.World().coins = 1000.0f;
    ASSERT_TRUE(game.BuyAndPlace("Buy Archer Tower", {3, 3}));
    ASSERT_TRUE(game.Click("Buy Archer Tower"));
    game.HoverCell({3, 3});
    game.Frame();
    EXPECT_TRUE(game.Layer().IsPlacementBlocked());
    // The only gun drawn is the tower's own, in red; the tint lasts while the cell is hovered.
    for (int frame = 0; frame < 3; ++frame)
    {
        const std::vector<RenderCommand> guns = DrawsOf(game, GunArcherMesh);
        ASSERT_EQ(guns.size(), 1u);
        EXPECT_EQ(guns[0].color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
        game.Frame();
    }
    game.ClickCell({3, 3});
    EXPECT_EQ(TowerCount(game), 1);

    // Moving on: the tower is white again and the preview is back.
    game.HoverCell({5, 3});
    game.Frame();
    const std::vector<RenderCommand> guns = DrawsOf(game, GunArcherMesh);
    ASSERT_EQ(guns.size(), 2u);
    EXPECT_EQ(guns[0].color, glm::vec4(1.0f));
    EXPECT_EQ(guns[1].color, glm::vec4(1.0f));
}

TEST(Placement, AClickOnAWindowNeitherPlacesNorCancels)
{
    GameUiDriver game;
    ASSERT_TRUE(game.Click("Buy Archer Tower"));
    // The in-game menu's own text, and the minimap in the other corner.
    const ScreenTextRun* pCoins = game.Text().Find("Coins: 50.00");
    ASSERT_NE(pCoins, nullptr);
    game.ClickAt(pCoins->Centre());
    game.ClickAt(pCoins->Centre(), 1);
    EXPECT_EQ(game.Shop().GetPlacingKind(), TowerKind::Archer);
    EXPECT_EQ(TowerCount(game), 0);
    game.ClickAt(ImVec2(1000.0f, 740.0f));
    EXPECT_EQ(TowerCount(game), 1); // the minimap takes no mouse input: the click is the map's
}

TEST(Placement, RightClickAndTheCancelButtonStopPlacing)
{
    GameUiDriver game;
    ASSERT_TRUE(game.Click("Buy Canon Tower"));
    EXPECT_TRUE(game.Shows("Info about the Canon Tower:"));
    game.ClickCell({3, 3}, 1);
    EXPECT_EQ(game.Shop().GetPlacingKind(), 0);

    ASSERT_TRUE(game.Click("Buy Archer Tower"));
    ASSERT_TRUE(game.Click("Cancel Archer Tower"));
    EXPECT_EQ(game.Shop().GetPlacingKind(), 0);
    EXPECT_FALSE(game.Shows("Cancel Archer Tower"));
    EXPECT_FALSE(game.Shows("Info about the Archer Tower:"));
    EXPECT_EQ(TowerCount(game), 0);
}

TEST(Placement, TheOtherBuyButtonSwitchesKindsWithTheMouse)
{
    GameUiDriver game;
    ASSERT_TRUE(game.Click("Buy Archer Tower"));
    ASSERT_TRUE(game.Click("Buy Canon Tower"));
    EXPECT_EQ(game.Shop().GetPlacingKind(), TowerKind::Canon);
    EXPECT_TRUE(game.Shows("Cancel Canon Tower"));
    game.ClickCell({3, 3});
    ASSERT_NE(game.TowerAt({3, 3}), nullptr);
    EXPECT_EQ(game.TowerAt({3, 3})->kind, TowerKind::Canon);
}

struct InfoCase
{
    const char* buy;
    const char* heading;
    const char* overlays[3];
    float fractions[3];
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.buy; }

class PlacingInfoTest : public testing::TestWithParam<InfoCase>
{
};

TEST_P(PlacingInfoTest, ShowsTheLevelOneFigures)
{
    const InfoCase& c = GetParam();
    GameUiDriver game;
    ASSERT_TRUE(game.Click(c.buy));
    EXPECT_TRUE(game.Shows(c.heading));
    const ImU32 fill = ImGui::GetColorU32(ImGuiCol_PlotHistogram);
    std::vector<Zorva::Test::ScreenRect> fills = game.RectsOfColour(fill);
    ASSERT_EQ(fills.size(), 3u);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_TRUE(game.Shows(c.overlays[row])) << c.overlays[row];
        // The bars are as wide as the library's default item width.
        EXPECT_NEAR(fills[row].Width() / (13.0f * 16.0f), c.fractions[row], 0.01f) << c.overlays[row];
    }
    EXPECT_TRUE(game.Shows("Damage:"));
    EXPECT_TRUE(game.Shows("Range:"));
    EXPECT_TRUE(game.Shows("Firerate:"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlacingInfoTest,
                         testing::Values(InfoCase{"Buy Archer Tower", "Info about the Archer Tower:",
                                                  {"20/100", "500/1000", "5/10"}, {0.2f, 0.5f, 0.5f}},
                                         InfoCase{"Buy Canon Tower", "Info about the Canon Tower:",
                                                  {"50/100", "300/1000", "2/10"}, {0.5f, 0.3f, 0.2f}}));

// [SECTION] Gamepad: the left stick moves the cursor, the buy buttons confirm, the cancel input stops.

namespace
{
    // Buys with the mouse (the button keeps the library's navigation focus), then wakes the
    // gamepad with the Y button.
    void StartPlacingThenTakeTheGamepad(GameUiDriver& game, const char* buy, GridCell cursor)
    {
        ASSERT_TRUE(game.Click(buy));
        game.HoverCell(cursor);
        game.PressNav(ImGuiNavInput_Input);
        ASSERT_TRUE(game.Match().Layer().IsGamepadMode());
    }
}

TEST(GamepadPlacement, TheOtherKindsGreyedButtonBuildsTheKindBeingPlaced)
{
    GameUiDriver game;
    StartPlacingThenTakeTheGamepad(game, "Buy Archer Tower", {4, 2});
    EXPECT_EQ(game.ButtonColour("Buy Canon Tower"), GreyedButton());
    EXPECT_FALSE(game.Shows("Cancel Archer Tower"));
    EXPECT_TRUE(game.Shows("Info about the Archer Tower:"));

    game.HoldNav(ImGuiNavInput_LStickRight, 1.0f);
    game.Frame();
    game.ReleaseNav();
    game.Frame();
    ASSERT_EQ(game.Layer().GetHoveredCell(), (GridCell{5, 2}));

    // Down to the Canon button, then A.
    game.PressNav(ImGuiNavInput_DpadDown);
    game.PressNav(ImGuiNavInput_Activate);
    const Tower* pTower = game.TowerAt({5, 2});
    ASSERT_NE(pTower, nullptr);
    EXPECT_EQ(pTower->kind, TowerKind::Archer);
    EXPECT_FLOAT_EQ(game.World().coins, 40.0f);
    EXPECT_FLOAT_EQ(game.World().canonPrice, 10.0f);
    // No right shoulder held: placement ends.
    EXPECT_EQ(game.Shop().GetPlacingKind(), 0);
}

TEST(GamepadPlacement, TheOwnBuyButtonBuildsAndTheRightShoulderKeepsPlacing)
{
    GameUiDriver game;
    game.World().coins = 1000.0f;
    StartPlacingThenTakeTheGamepad(game, "Buy Archer Tower", {4, 2});
    // A first press of the pad shows the navigation highlight; down and back up to the button.
    game.PressNav(ImGuiNavInput_DpadDown);
    game.PressNav(ImGuiNavInput_DpadUp);
    game.HoldNav(ImGuiNavInput_FocusNext, 1.0f);
    game.PressNav(ImGuiNavInput_Activate);
    ASSERT_NE(game.TowerAt({4, 2}), nullptr);
    EXPECT_EQ(game.Shop().GetPlacingKind(), TowerKind::Archer);

    // The cursor stands on the new tower: a press there builds nothing.
    game.PressNav(ImGuiNavInput_Activate);
    EXPECT_EQ(TowerCount(game), 1);

    game.HoldNav(ImGuiNavInput_LStickDown, 1.0f);
    game.Frame();
    game.HoldNav(ImGuiNavInput_LStickDown, 0.0f);
    game.Frame();
    game.PressNav(ImGuiNavInput_Activate);
    EXPECT_NE(game.TowerAt({4, 3}), nullptr);
    EXPECT_FLOAT_EQ(game.World().coins, 1000.0f - 10.0f - 20.0f);

    // B stops placing.
    game.ReleaseNav();
    game.PressNav(ImGuiNavInput_Cancel);
    EXPECT_EQ(game.Shop().GetPlacingKind(), 0);
}

TEST(GamepadPlacement, AGreyedButtonWithoutAPlacementDoesNothing)
{
    GameUiDriver game;
    game.World().coins = 5.0f;
    game.Frame();
    game.HoverCell({4, 2});
    game.Click("Buy Archer Tower"); // greyed, but it takes the navigation focus
    game.PressNav(ImGuiNavInput_Input);
    ASSERT_TRUE(game.Match().Layer().IsGamepadMode());
    game.PressNav(ImGuiNavInput_DpadDown);
    game.PressNav(ImGuiNavInput_DpadUp);
    game.PressNav(ImGuiNavInput_Activate);
    game.PressNav(ImGuiNavInput_Activate);
    EXPECT_EQ(game.Shop().GetPlacingKind(), 0);
    EXPECT_EQ(TowerCount(game), 0);
    EXPECT_FLOAT_EQ(game.World().coins, 5.0f);
}

// [SECTION] The debug section (Alt) and its tooltip.

TEST(DebugSection, OnePressOfAltTogglesOnce)
{
    GameUiDriver game;
    game.HoldAlt(true);
    game.Frames(10);
    EXPECT_TRUE(game.Match().Layer().IsDebugShown());
    EXPECT_TRUE(game.Shows("Controller not in use"));
    game.HoldAlt(false);
    game.Frame();
    EXPECT_TRUE(game.Match().Layer().IsDebugShown());
    game.HoldAlt(true);
    game.Frame();
    game.HoldAlt(false);
    game.Frame();
    EXPECT_FALSE(game.Match().Layer().IsDebugShown());
    EXPECT_FALSE(game.Shows("Controller not in use"));
}

TEST(DebugSection, ShowsTheMatchFiguresAndCountsFramesOnlyWhileShown)
{
    GameUiDriver game;
    game.Frames(200); // not counted: the section is hidden
    game.HoverCell({3, -2});
    game.HoldAlt(true);
    game.Frame();
    game.HoldAlt(false);
    game.Frame(); // the window grows to the section one frame later
    EXPECT_TRUE(game.Shows("FPS:   0.0"));
    EXPECT_TRUE(game.Shows("Camera Pos: X: 0.00, Z: 450.00"));
    EXPECT_TRUE(game.Shows("Enemies on screen: 00"));
    EXPECT_TRUE(game.Shows("Bullets on screen: 00"));
    EXPECT_TRUE(game.Shows("Enemies left in wave: 000"));
    EXPECT_TRUE(game.Shows("Selected grid cell: 3, -2"));
    const ImVec2 mouse = game.IO().MousePos;
    char line[64];
    std::snprintf(line, sizeof line, "Mouse Position: %0.2f, %0.2f", mouse.x, mouse.y);
    EXPECT_TRUE(game.Shows(line)) << line;
    EXPECT_TRUE(game.Shows("Press button on controller"));
    EXPECT_TRUE(game.Shows("to activate it"));

    game.Frames(57);
    EXPECT_TRUE(game.Shows("FPS:   0.0"));
    // 60 frames of 1/60 s make a second; in float their sum may fall just short, and the next
    // frame completes it.
    for (int frame = 0; frame < 3 && game.Shows("FPS:   0.0"); ++frame)
        game.Frame();
    EXPECT_TRUE(game.Shows("FPS:  60.0") || game.Shows("FPS:  61.0"));

    // The first wave (50 ships from the one portal) is being released.
    game.Frames(300);
    EXPECT_EQ(game.World().wave, 1);
    char enemies[64];
    std::snprintf(enemies, sizeof enemies, "Enemies left in wave: %03i", (*game.World().portals.begin())->shipsToSpawn);
    EXPECT_TRUE(game.Shows(enemies)) << enemies;
}

TEST(DebugSection, GamepadPanelShowsEachInputAndTheStickWithItsSign)
{
    GameUiDriver game;
    game.HoldAlt(true);
    game.Frame();
    game.HoldAlt(false);
    game.HoldNav(ImGuiNavInput_Cancel, 1.0f);
    game.HoldNav(ImGuiNavInput_DpadUp, 0.3f);
    game.HoldNav(ImGuiNavInput_FocusNext, 1.0f);
    game.HoldNav(ImGuiNavInput_LStickRight, 0.75f);
    game.HoldNav(ImGuiNavInput_LStickDown, 0.25f);
    game.Frames(2);
    ASSERT_TRUE(game.Match().Layer().IsGamepadMode());
    for (const char* text : {"GamePad inputs:", "[A] 0", "[B] 1", "[X] 0", "[Y] 0", "[L] 0", "[R] 0", "[U] 1", "[D] 0",
                             "[LX] -0.750000", "[LY]  0.250000", "[LB] 0", "[RB] 1"})
        EXPECT_TRUE(game.Shows(text)) << text;

    game.ReleaseNav();
    game.HoldNav(ImGuiNavInput_LStickLeft, 0.5f);
    game.HoldNav(ImGuiNavInput_LStickUp, 1.0f);
    game.Frame();
    EXPECT_TRUE(game.Shows("[LX]  0.500000"));
    EXPECT_TRUE(game.Shows("[LY] -1.000000"));
}

TEST(DebugSection, TooltipFollowsTheMouseOverATower)
{
    GameUiDriver game;
    ASSERT_TRUE(game.BuyAndPlace("Buy Archer Tower", {3, 2}));
    game.HoverCell({5, 2});
    EXPECT_EQ(ImGui::FindWindowByName("Debug info Tower"), nullptr);
    game.HoldAlt(true);
    game.Frame();
    game.HoldAlt(false);
    EXPECT_FALSE(game.Shows("Cooldown:"));

    game.HoverCell({3, 2});
    game.Frame();
    EXPECT_TRUE(game.Shows("Cooldown:"));
    EXPECT_TRUE(game.Shows("X: 3"));
    EXPECT_TRUE(game.Shows("Y: 2"));
    ImGuiWindow* pTip = ImGui::FindWindowByName("Debug info Tower");
    ASSERT_NE(pTip, nullptr);
    EXPECT_TRUE(pTip->Active);
    EXPECT_FLOAT_EQ(pTip->Pos.x, std::floor(game.IO().MousePos.x + 5.0f));
    EXPECT_FLOAT_EQ(pTip->Pos.y, std::floor(game.IO().MousePos.y + 5.0f));

    // Not in gamepad mode.
    game.PressNav(ImGuiNavInput_Input);
    EXPECT_FALSE(game.Shows("Cooldown:"));
}

// [SECTION] The boss health bar.

TEST(BossHealth, ShownAtTheTopCentreWhileTheBossLives)
{
    GameUiDriver game;
    // The final wave with its ships all gone: the boss comes.
    game.World().wave = 3;
    game.Frame();
    ASSERT_TRUE(game.Game().GetFlow().IsBossSpawned());
    game.Frames(2);
    EXPECT_TRUE(game.Shows("Boss health"));
    EXPECT_TRUE(game.Shows("100%"));
    ImGuiWindow* pWindow = ImGui::FindWindowByName("Boss health");
    ASSERT_NE(pWindow, nullptr);
    EXPECT_FLOAT_EQ(pWindow->Pos.x, 1024.0f / 2.0f - 100.0f);
    EXPECT_FLOAT_EQ(pWindow->Pos.y, 0.0f);

    Ship& boss = *(*game.World().ships.begin());
    ASSERT_TRUE(boss.isBoss);
    boss.health = boss.maxHealth * 0.25f;
    game.Frame();
    EXPECT_TRUE(game.Shows("25%"));
    const ImU32 fill = ImGui::GetColorU32(ImGuiCol_PlotHistogram);
    std::vector<Zorva::Test::ScreenRect> fills = game.RectsOfColour(fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fills[0].Width(), 50.0f, 0.5f);
}

// [SECTION] The line at the top keeps clear of the heads-up windows

// Where a window centred at the top must go, for the boxes already there.
TEST(HudLayout, PlaceClearOfSlidesBesideOrDropsBelow)
{
    const glm::vec2 line(300.0f, 30.0f);
    const HudBox hud = HudBox::Of(glm::vec2(0.0f), glm::vec2(295.0f, 300.0f));
    const HudBox speed = HudBox::Of(glm::vec2(900.0f, 0.0f), glm::vec2(124.0f, 40.0f));
    const HudBox boss = HudBox::Of(glm::vec2(412.0f, 0.0f), glm::vec2(200.0f, 46.0f));
    struct Row
    {
        const char* what;
        float width;
        std::vector<HudBox> taken;
        glm::vec2 expected;
    };
    const Row rows[] = {
        {"room: centred", 1024.0f, {hud, speed}, glm::vec2(362.0f, 0.0f)},
        {"nothing there", 1024.0f, {}, glm::vec2(362.0f, 0.0f)},
        {"narrow: slid right of the heads-up window", 700.0f, {hud}, glm::vec2(301.0f, 0.0f)},
        {"too narrow between: below both", 600.0f, {hud, HudBox::Of(glm::vec2(500.0f, 0.0f), glm::vec2(100.0f, 40.0f))},
         glm::vec2(150.0f, 306.0f)},
        {"across the centre: below the boss bar", 1024.0f, {hud, speed, boss}, glm::vec2(362.0f, 52.0f)},
    };
    for (const Row& row : rows)
    {
        const glm::vec2 at = PlaceClearOf(row.width, line, 0.0f, row.taken.data(), int(row.taken.size()));
        EXPECT_FLOAT_EQ(at.x, row.expected.x) << row.what;
        EXPECT_FLOAT_EQ(at.y, row.expected.y) << row.what;
        const HudBox placed = HudBox::Of(at, line);
        for (const HudBox& box : row.taken)
            EXPECT_FALSE(placed.Overlaps(box)) << row.what;
    }
}

// While placing the heads-up window widens; at any width the next-wave line keeps clear of it,
// of the speed button, and stays on the display.
class WaveLineLayoutTest : public testing::TestWithParam<float>
{
};

TEST_P(WaveLineLayoutTest, NeverOverlapsTheWidenedHeadsUpWindow)
{
    const float width = GetParam();
    GameUiDriver game(1 | 16, width, 720.0f);
    game.Command(PlayerCommand{PlayerCommand::Type::Buy, TowerKind::Canon});
    game.Frames(3);
    ASSERT_TRUE(game.Shop().IsPlacing());
    auto box = [](const char* name) {
        const ImGuiWindow* pWindow = ImGui::FindWindowByName(name);
        EXPECT_NE(pWindow, nullptr) << name;
        return pWindow ? HudBox::Of(glm::vec2(pWindow->Pos.x, pWindow->Pos.y), glm::vec2(pWindow->Size.x, pWindow->Size.y))
                       : HudBox();
    };
    const HudBox line = box("Next wave");
    const HudBox hud = box("InGame Menu");
    const HudBox speed = box("Game speed");
    ASSERT_FALSE(line.Empty());
    EXPECT_FALSE(line.Overlaps(hud, HudGap - 1.0f)) << "at least a small gap from the heads-up window";
    EXPECT_FALSE(line.Overlaps(speed, HudGap - 1.0f));
    EXPECT_GE(line.min.x, 0.0f);
    EXPECT_LE(line.max.x, width);
}

INSTANTIATE_TEST_SUITE_P(Widths, WaveLineLayoutTest, testing::Values(560.0f, 640.0f, 800.0f, 1024.0f, 1280.0f, 1920.0f),
                         [](const testing::TestParamInfo<float>& info) {
                             return std::to_string(static_cast<int>(info.param));
                         });
