// Picking the hovered cell from the mouse by a ray cast onto the ground, the gamepad cursor
// and the switch between mouse and gamepad input.

#include "GameUiDriver.h"

#include "Zorvigil/Entities/Camera.h"
#include "Zorvigil/Game/CameraController.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Scene/Picking.h"

#include "Engine/Physics/PhysicsEngine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>

using namespace Zorva;
using Zorva::Test::GameUiDriver;
using Zorva::Test::HeadlessImGui;

namespace
{
    constexpr float W = 1024.0f;
    constexpr float H = 768.0f;

    // A camera whose matrices the controller has built, at a given position and zoom.
    struct CameraRig
    {
        explicit CameraRig(glm::vec3 position, float zoom = 1.0f, float width = W, float height = H)
            : ui(width, height), world(&physics)
        {
            camera.transform.position = position;
            camera.zoom = zoom;
            ui.BeginFrame();
            CameraController(&camera).UpdateCamera(0.0f);
            ui.EndFrame();
        }

        GridCell Pick(float mx, float my)
        {
            glm::vec3 p(0.0f);
            EXPECT_TRUE(PickGroundPoint(camera, glm::vec2(mx, my), glm::vec2(W, H), p));
            return WorldToCell(p);
        }

        HeadlessImGui ui;
        PhysicsEngine physics;
        GameWorld world;
        Camera camera;
    };
}

// ---------------------------------------------------------------------------------------------
// The ray-plane intersection.

struct RayPlaneCase
{
    const char* name;
    glm::vec3 rayPos;
    glm::vec3 rayDir; // reversed: from the plane towards the eye
    bool hits;
    float t;
};

void PrintTo(const RayPlaneCase& c, std::ostream* os) { *os << c.name; }

class RayPlaneTest : public testing::TestWithParam<RayPlaneCase>
{
};

TEST_P(RayPlaneTest, WritesTOnlyForRaysAlongTheNormal)
{
    const RayPlaneCase& c = GetParam();
    float t = 123.0f;
    bool hit = IntersectRayPlane(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f), c.rayPos, c.rayDir, t);
    EXPECT_EQ(hit, c.hits);
    EXPECT_FLOAT_EQ(t, c.t);
}

INSTANTIATE_TEST_SUITE_P(
    Rays, RayPlaneTest,
    testing::Values(
        // Straight down from 900: the reversed direction points up, t = -900.
        RayPlaneCase{"StraightDown", {0.0f, 900.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, false, -900.0f},
        // Below the plane looking up at it: t is positive.
        RayPlaneCase{"FromBelow", {0.0f, -50.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, true, 50.0f},
        // Level and upward rays leave t alone.
        RayPlaneCase{"Level", {0.0f, 900.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false, 123.0f},
        RayPlaneCase{"Upward", {0.0f, 900.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, false, 123.0f},
        RayPlaneCase{"AtTheThreshold", {0.0f, 900.0f, 0.0f}, {0.0f, 1e-6f, 1.0f}, false, 123.0f}),
    [](const testing::TestParamInfo<RayPlaneCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Pixels to cells.

TEST(Picking, CentreOfTheScreenIsTheCellTheCameraLooksAt)
{
    // Pitched 60 degrees down from 900 units up, the camera looks 519.6 units ahead of itself.
    struct Case
    {
        glm::vec3 camera;
        GridCell expected;
    } cases[] = {
        {{0.0f, 900.0f, 450.0f}, {0, -1}},      // the start: (0, 0, -69.6)
        {{1000.0f, 900.0f, 1000.0f}, {10, 5}},  // (1000, 0, 480.4)
        {{-1225.0f, 900.0f, -1075.0f}, {-12, -16}}, // the far corner: (-1225, 0, -1594.6)
    };
    // A zoom moves the eye along the view: the point looked at stays put.
    for (const Case& c : cases)
    {
        for (float zoom : {CameraController::MinZoom, 1.0f, CameraController::MaxZoom})
        {
            CameraRig rig(c.camera, zoom);
            EXPECT_EQ(rig.Pick(W / 2.0f, H / 2.0f), c.expected)
                << "camera x " << c.camera.x << ", z " << c.camera.z << ", zoom " << zoom;
        }
    }
}

TEST(Picking, EveryCellDrawnOnScreenPicksBackToItselfAtEveryZoom)
{
    struct Case
    {
        float zoom;
        int atLeast; // cells on screen
    } cases[] = {{CameraController::MinZoom, 100}, {1.0f, 50}, {1.6f, 25}, {CameraController::MaxZoom, 10}};
    for (const Case& c : cases)
    {
        CameraRig rig(glm::vec3(0.0f, 900.0f, 450.0f), c.zoom);
        int checked = 0;
        for (int x = -10; x <= 10; ++x)
        {
            for (int y = -12; y <= 8; ++y)
            {
                glm::vec2 pixel;
                if (!WorldToScreen(rig.camera, CellToWorld({x, y}), glm::vec2(W, H), pixel) || pixel.x < 0.0f ||
                    pixel.x >= W || pixel.y < 0.0f || pixel.y >= H)
                    continue;
                EXPECT_EQ(rig.Pick(pixel.x, pixel.y), (GridCell{x, y})) << "zoom " << c.zoom;
                ++checked;
            }
        }
        EXPECT_GE(checked, c.atLeast) << "zoom " << c.zoom;
    }
}

TEST(Picking, SkyRayPicksTheCellUnderTheCamera)
{
    // Far above the window's top edge the ray points 20 degrees above the horizon.
    CameraRig rig(glm::vec3(0.0f, 900.0f, 450.0f));
    EXPECT_EQ(rig.Pick(W / 2.0f, -5000.0f), (GridCell{0, 5})); // z = 450 rounds away from zero

    CameraRig moved(glm::vec3(-730.0f, 900.0f, 1210.0f));
    EXPECT_EQ(moved.Pick(100.0f, -5000.0f), (GridCell{-7, 12}));
}

TEST(Picking, NoDisplayOrNoMouseLeavesTheCellAlone)
{
    CameraRig rig(glm::vec3(0.0f, 900.0f, 450.0f));
    glm::vec3 p(7.0f);
    EXPECT_FALSE(PickGroundPoint(rig.camera, glm::vec2(10.0f, 10.0f), glm::vec2(W, 0.0f), p));
    EXPECT_FALSE(PickGroundPoint(rig.camera, glm::vec2(-FLT_MAX, -FLT_MAX), glm::vec2(W, H), p));
    EXPECT_EQ(p, glm::vec3(7.0f));
}

// ---------------------------------------------------------------------------------------------
// Picking inside the game layer.

TEST(GamePicking, HoveredCellFollowsTheMouseEverywhereEvenUnderWindows)
{
    GameUiDriver game;
    game.HoverCell({4, 2});
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{4, 2}));
    game.HoverCell({-3, -4});
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{-3, -4}));

    // Over the in-game menu the cell still follows (placing and selecting check for windows).
    const Zorva::Test::ScreenTextRun* pCoins = game.Text().Find("Coins: 50.00");
    ASSERT_NE(pCoins, nullptr);
    game.MoveMouse(pCoins->Centre());
    glm::vec3 ground;
    ASSERT_TRUE(PickGroundPoint(game.Cam(), glm::vec2(pCoins->Centre().x, pCoins->Centre().y),
                                glm::vec2(W, H), ground));
    EXPECT_EQ(game.Layer().GetHoveredCell(), WorldToCell(ground));
}

TEST(GamePicking, MouseLeavingTheWindowKeepsTheLastCell)
{
    GameUiDriver game;
    game.HoverCell({2, 3});
    game.MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{2, 3}));
}

TEST(GamePicking, FollowsTheCameraAsItSlides)
{
    GameUiDriver game;
    const ImVec2 centre(W / 2.0f, H / 2.0f);
    game.MoveMouse(centre);
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{0, -1}));
    // One second of Right: 500 units, five cells.
    game.HoldKey(InputKeys::Right, true);
    game.Frames(60);
    game.HoldKey(InputKeys::Right, false);
    game.Frames(2);
    EXPECT_NEAR(game.Cam().transform.position.x, 500.0f, 0.01f);
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{5, -1}));
}

// ---------------------------------------------------------------------------------------------
// Mouse and gamepad modes.

TEST(InputMode, AnyOfTheFirstThirteenGamepadInputsSwitchesToGamepadMode)
{
    for (int input = 0; input < ImGuiNavInput_COUNT; ++input)
    {
        GameUiDriver game;
        game.PressNav(input);
        const bool wakes = input <= ImGuiNavInput_FocusPrev;
        EXPECT_EQ(game.Match().Layer().IsGamepadMode(), wakes) << "navigation input " << input;
        EXPECT_EQ((game.IO().ConfigFlags & ImGuiConfigFlags_NoMouse) != 0, wakes) << "navigation input " << input;
    }
}

TEST(InputMode, AMouseButtonReleaseSwitchesBackAndPickingResumes)
{
    GameUiDriver game;
    game.HoverCell({3, 3});
    game.PressNav(ImGuiNavInput_Activate);
    ASSERT_TRUE(game.Match().Layer().IsGamepadMode());
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_None);

    // The mouse moving alone changes nothing in gamepad mode.
    game.HoverCell({-4, 2});
    EXPECT_TRUE(game.Match().Layer().IsGamepadMode());
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{3, 3}));

    // Any of the five buttons, released, hands control back to the mouse.
    for (int button = 0; button < 5; ++button)
    {
        game.PressNav(ImGuiNavInput_Activate);
        ASSERT_TRUE(game.Match().Layer().IsGamepadMode());
        game.ClickAt(game.CellPixel({-4, 2}), button);
        EXPECT_FALSE(game.Match().Layer().IsGamepadMode()) << "button " << button;
        EXPECT_EQ(game.IO().ConfigFlags & ImGuiConfigFlags_NoMouse, 0) << "button " << button;
    }
    game.Frame();
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{-4, 2}));
    EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_None);
}

// ---------------------------------------------------------------------------------------------
// The gamepad cursor: one cell per push of the left stick, within -19 ... 19 on both axes.

namespace
{
    // In gamepad mode and placing an Archer, with the cursor on `start`.
    void StartCursor(GameUiDriver& game, GridCell start)
    {
        game.HoverCell(start);
        game.PressNav(ImGuiNavInput_Input);
        ASSERT_TRUE(game.Match().Layer().IsGamepadMode());
        game.Command(PlayerCommand{PlayerCommand::Type::Buy, TowerKind::Archer});
        // Placing by the pad starts on the free cell nearest the view's centre; the cases start
        // from their own cell.
        game.Frame();
        game.Layer().SetHoveredCell(start);
    }

    void Push(GameUiDriver& game, int input, float value = 1.0f, int frames = 1)
    {
        game.HoldNav(input, value);
        game.Frames(frames);
        game.HoldNav(input, 0.0f);
        game.Frame();
    }
}

struct CursorCase
{
    const char* name;
    GridCell start;
    int input;
    GridCell expected;
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class GamepadCursorTest : public testing::TestWithParam<CursorCase>
{
};

TEST_P(GamepadCursorTest, OnePushMovesOneCellWithinBounds)
{
    const CursorCase& c = GetParam();
    GameUiDriver game;
    StartCursor(game, c.start);
    ASSERT_EQ(game.Layer().GetHoveredCell(), c.start);
    Push(game, c.input);
    EXPECT_EQ(game.Layer().GetHoveredCell(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, GamepadCursorTest,
    testing::Values(CursorCase{"Right", {9, 5}, ImGuiNavInput_LStickRight, {10, 5}},
                    CursorCase{"Left", {9, 5}, ImGuiNavInput_LStickLeft, {8, 5}},
                    // The camera looks along -Z: down on the stick is +y, down the screen.
                    CursorCase{"Down", {9, 5}, ImGuiNavInput_LStickDown, {9, 6}},
                    CursorCase{"Up", {9, 5}, ImGuiNavInput_LStickUp, {9, 4}},
                    CursorCase{"RightEdge", {19, 5}, ImGuiNavInput_LStickRight, {19, 5}},
                    CursorCase{"LeftEdge", {-19, 5}, ImGuiNavInput_LStickLeft, {-19, 5}},
                    CursorCase{"BottomEdge", {9, 19}, ImGuiNavInput_LStickDown, {9, 19}},
                    CursorCase{"TopEdge", {9, -19}, ImGuiNavInput_LStickUp, {9, -19}},
                    CursorCase{"ZeroToNegativeX", {0, 5}, ImGuiNavInput_LStickLeft, {-1, 5}},
                    CursorCase{"ZeroToNegativeY", {4, 0}, ImGuiNavInput_LStickUp, {4, -1}},
                    // Left by the mouse beyond the reach: never further out, but back in.
                    CursorCase{"BeyondTheEdgeStays", {25, 13}, ImGuiNavInput_LStickRight, {25, 13}},
                    CursorCase{"BeyondTheEdgeComesIn", {25, 13}, ImGuiNavInput_LStickLeft, {24, 13}},
                    CursorCase{"BeyondTheTopStays", {3, -22}, ImGuiNavInput_LStickUp, {3, -22}},
                    CursorCase{"BeyondTheTopComesIn", {3, -22}, ImGuiNavInput_LStickDown, {3, -21}}),
    [](const testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

// Each stick direction moves the cursor the same way across the screen, wherever it is.
TEST(GamepadCursor, MovesTheWayTheStickPointsOnScreen)
{
    struct Direction
    {
        int input;
        float dx; // sign of the expected pixel motion
        float dy;
    };
    const Direction directions[] = {{ImGuiNavInput_LStickRight, 1.0f, 0.0f},
                                    {ImGuiNavInput_LStickLeft, -1.0f, 0.0f},
                                    {ImGuiNavInput_LStickDown, 0.0f, 1.0f},
                                    {ImGuiNavInput_LStickUp, 0.0f, -1.0f}};
    for (GridCell start : {GridCell{3, 2}, GridCell{-4, -3}})
    {
        for (const Direction& d : directions)
        {
            GameUiDriver game;
            StartCursor(game, start);
            const ImVec2 before = game.CellPixel(game.Layer().GetHoveredCell());
            Push(game, d.input);
            const ImVec2 after = game.CellPixel(game.Layer().GetHoveredCell());
            const float mx = after.x - before.x;
            const float my = after.y - before.y;
            SCOPED_TRACE(testing::Message() << "start " << start.x << "," << start.y << " input " << d.input);
            EXPECT_GT(mx * d.dx + my * d.dy, 10.0f) << "moved " << mx << ", " << my;
            // Perspective draws the rows narrower towards the top, so a vertical step also shifts
            // the pixel sideways a little; the push's own axis dominates.
            EXPECT_GT(std::fabs(mx * d.dx + my * d.dy), 2.0f * std::fabs(d.dx != 0.0f ? my : mx));
        }
    }
}

// The four corners of the cursor's reach, with every portal and its free neighbours inside.
TEST(GamepadCursor, ReachesEveryCellAroundThePortalsAndTheCore)
{
    GameUiDriver game(0xFF);
    StartCursor(game, {0, 0});
    auto pushes = [&game](int input, int count) {
        for (int i = 0; i < count; ++i)
            Push(game, input);
    };
    pushes(ImGuiNavInput_LStickLeft, 30);
    pushes(ImGuiNavInput_LStickUp, 30);
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{-19, -19}));
    pushes(ImGuiNavInput_LStickRight, 45);
    pushes(ImGuiNavInput_LStickDown, 45);
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{19, 19}));

    // Every portal's 3 x 3 block and a free ring of cells around it lie within the reach.
    ASSERT_EQ(game.World().portals.Count(), 8);
    for (Handle<Portal> portal : game.World().portals)
    {
        const GridCell c = WorldToCell(portal->transform.position);
        EXPECT_LE(std::abs(c.x) + 2, 19);
        EXPECT_LE(std::abs(c.y) + 2, 19);
    }
}

TEST(GamepadCursor, HoldingTheStickDoesNotRepeatAndAHalfPushDoesNotMove)
{
    GameUiDriver game;
    StartCursor(game, {9, 5});
    Push(game, ImGuiNavInput_LStickRight, 1.0f, 40);
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{10, 5}));
    Push(game, ImGuiNavInput_LStickRight, 0.5f, 5);
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{10, 5}));
    Push(game, ImGuiNavInput_LStickUp, 0.9f, 40);
    Push(game, ImGuiNavInput_LStickUp, 0.9f, 3);
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{10, 3}));

    // Releasing only to 0.6 keeps the latch: no second step.
    game.HoldNav(ImGuiNavInput_LStickLeft, 1.0f);
    game.Frame();
    game.HoldNav(ImGuiNavInput_LStickLeft, 0.6f);
    game.Frame();
    game.HoldNav(ImGuiNavInput_LStickLeft, 1.0f);
    game.Frame();
    game.ReleaseNav();
    game.Frame();
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{9, 3}));
}

TEST(GamepadCursor, MovesOnlyWhilePlacing)
{
    GameUiDriver game;
    game.HoverCell({4, 4});
    game.PressNav(ImGuiNavInput_Input);
    ASSERT_TRUE(game.Match().Layer().IsGamepadMode());
    Push(game, ImGuiNavInput_LStickRight);
    EXPECT_EQ(game.Layer().GetHoveredCell(), (GridCell{4, 4}));
}
