// The minimap: its square in the bottom-right corner, the marks of everything on the map in
// their colours and sizes, the camera's frame, and clipping at the window's edge.

#include "GameUiDriver.h"

#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Hud/HudLayout.h"

#include "Engine/Application.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <utility>
#include <vector>

using namespace Zorva;
using Zorva::Test::GameUiDriver;

namespace
{
    // The box of one mark: every vertex of the mark's colour near a point. Filled circles also
    // have a transparent anti-aliasing fringe, which carries another colour.
    struct Mark
    {
        ImVec2 min{FLT_MAX, FLT_MAX};
        ImVec2 max{-FLT_MAX, -FLT_MAX};
        int vertices = 0;

        ImVec2 Centre() const { return ImVec2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f); }
        float Width() const { return max.x - min.x; }
        float Height() const { return max.y - min.y; }
    };

    ImGuiWindow* MinimapWindow() { return ImGui::FindWindowByName("Minimap"); }

    Mark MarkNear(ImU32 colour, ImVec2 near, float radius)
    {
        Mark mark;
        const ImDrawList* pList = MinimapWindow()->DrawList;
        for (const ImDrawVert& v : pList->VtxBuffer)
        {
            if (v.col != colour || std::fabs(v.pos.x - near.x) > radius || std::fabs(v.pos.y - near.y) > radius)
                continue;
            mark.min = ImVec2(std::min(mark.min.x, v.pos.x), std::min(mark.min.y, v.pos.y));
            mark.max = ImVec2(std::max(mark.max.x, v.pos.x), std::max(mark.max.y, v.pos.y));
            ++mark.vertices;
        }
        return mark;
    }

    int VerticesOf(ImU32 colour)
    {
        int n = 0;
        for (const ImDrawVert& v : MinimapWindow()->DrawList->VtxBuffer)
            n += v.col == colour ? 1 : 0;
        return n;
    }

    // Where a colour's vertices start and end in the draw list: later ones are drawn over earlier.
    std::pair<int, int> VertexSpanOf(ImU32 colour)
    {
        const ImVector<ImDrawVert>& vertices = MinimapWindow()->DrawList->VtxBuffer;
        std::pair<int, int> span{-1, -1};
        for (int i = 0; i < vertices.Size; ++i)
        {
            if (vertices[i].col != colour)
                continue;
            span.first = span.first < 0 ? i : span.first;
            span.second = i;
        }
        return span;
    }

    ImVec2 At(const MinimapFrame& frame, const glm::vec3& world)
    {
        glm::vec2 p = frame.ToScreen(world);
        return ImVec2(p.x, p.y);
    }

    Ship& AddShip(GameUiDriver& game, glm::vec3 position)
    {
        Handle<Ship> ship = game.World().ships.Add(game.Match().App().GetPhysicsEngine());
        ship->Init(position, 1, ShipKind::Normal, 1, game.World().random);
        return *ship;
    }
}

TEST(Minimap, IsATranslucentSquareInTheBottomRightCorner)
{
    GameUiDriver game;
    ImGuiWindow* pWindow = MinimapWindow();
    ASSERT_NE(pWindow, nullptr);
    // The library adds NoMove to a window that takes no input of any kind.
    EXPECT_EQ(pWindow->Flags, 0xC222B | ImGuiWindowFlags_NoMove);
    // 768 / 3.5 = 219.43 pixels; the library keeps windows on whole pixels.
    EXPECT_NEAR(pWindow->Pos.x, 1024.0f - 219.43f, 1.0f);
    EXPECT_NEAR(pWindow->Pos.y, 768.0f - 219.43f, 1.0f);
    EXPECT_NEAR(pWindow->Size.x, 219.43f, 1.0f);
    EXPECT_NEAR(pWindow->Size.y, 219.43f, 1.0f);
    EXPECT_FLOAT_EQ(pWindow->WindowRounding, 10.0f);
    EXPECT_FLOAT_EQ(pWindow->WindowPadding.x, 0.0f);

    // The background is nearly opaque, so ships behind it do not read as marks on it; the style
    // is back to normal afterwards.
    const ImU32 background = pWindow->DrawList->VtxBuffer[0].col;
    const float alpha = static_cast<float>(background >> IM_COL32_A_SHIFT) / 255.0f;
    EXPECT_GE(MinimapBackgroundAlpha, 0.85f);
    EXPECT_NEAR(alpha, MinimapBackgroundAlpha * ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w, 0.01f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 1.0f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowRounding, 0.0f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.x, 8.0f);

    // It takes no mouse: the map under it is the player's.
    game.MoveMouse(ImVec2(1000.0f, 740.0f));
    EXPECT_FALSE(game.IO().WantCaptureMouse);
}

TEST(Minimap, MarksTheCoreAndThePortalsAsSquares)
{
    GameUiDriver game(16 | 2);
    const MinimapFrame frame = MinimapFrame::For(1024.0f, 768.0f);
    EXPECT_NEAR(frame.scale, 17.22f, 0.01f);
    EXPECT_NEAR(frame.mark, 3.78f, 0.01f);

    // The portal at (1500, 0, 0): a 7.6-pixel violet square's frame (four bars) 87 pixels right
    // of the centre.
    const ImVec2 centre(frame.centre.x, frame.centre.y);
    Mark portal = MarkNear(MinimapPortalColour, ImVec2(centre.x + 87.1f, centre.y), 10.0f);
    EXPECT_EQ(portal.vertices, 16);
    EXPECT_NEAR(portal.Centre().x - centre.x, 87.1f, 0.1f);
    EXPECT_NEAR(portal.Centre().y, centre.y, 0.1f);
    EXPECT_NEAR(portal.Width(), 7.57f, 0.01f);
    EXPECT_NEAR(portal.Height(), 7.57f, 0.01f);
    Mark north = MarkNear(MinimapPortalColour, At(frame, {0.0f, 0.0f, -1500.0f}), 10.0f);
    EXPECT_EQ(north.vertices, 16);

    Mark core = MarkNear(MinimapCoreColour, centre, 10.0f);
    EXPECT_EQ(core.vertices, 4);
    EXPECT_NEAR(core.Centre().x, centre.x, 0.01f);
    EXPECT_NEAR(core.Width(), 2.0f * frame.mark, 0.01f);
}

TEST(Minimap, MarksTowersByKind)
{
    GameUiDriver game;
    game.World().coins = 1000.0f;
    ASSERT_TRUE(game.Match().BuyTower(TowerKind::Archer, {5, 5}));
    ASSERT_TRUE(game.Match().BuyTower(TowerKind::Canon, {-6, 2}));
    // A tower of no kind gets a transparent mark, that is none.
    Handle<Tower> odd = game.World().towers.Add();
    odd->Init({-6, -6}, TowerKind::None, 0);
    game.Frame();
    const MinimapFrame frame = MinimapFrame::For(1024.0f, 768.0f);

    Mark archer = MarkNear(MinimapArcherColour, At(frame, {500.0f, 0.0f, 500.0f}), 10.0f);
    Mark canon = MarkNear(MinimapCanonColour, At(frame, {-600.0f, 0.0f, 200.0f}), 10.0f);
    EXPECT_EQ(archer.vertices, 4) << "a square";
    EXPECT_EQ(canon.vertices, 3) << "a triangle";
    EXPECT_NEAR(archer.Width(), 2.0f * frame.mark / 1.5f, 0.01f);
    EXPECT_NEAR(canon.Centre().x, At(frame, {-600.0f, 0.0f, 200.0f}).x, 0.01f);
    // A triangle's anti-aliased inner edge sits a fraction of a pixel in.
    EXPECT_NEAR(canon.Centre().y, At(frame, {-600.0f, 0.0f, 200.0f}).y, 0.5f);
    EXPECT_EQ(VerticesOf(MinimapArcherColour), 4);
    EXPECT_EQ(VerticesOf(MinimapCanonColour), 3);
    EXPECT_EQ(VerticesOf(0u), 0);
}

TEST(Minimap, MarksShipsAndAsteroidsAsCircles)
{
    GameUiDriver game;
    Ship& ship = AddShip(game, {-800.0f, 300.0f, 400.0f});
    game.Frame();
    const MinimapFrame frame = MinimapFrame::For(1024.0f, 768.0f);

    // The height does not count: the ship 300 units up is drawn where it is over the ground.
    const ImVec2 at = At(frame, ship.transform.position);
    Mark red = MarkNear(MinimapShipColour, at, 10.0f);
    EXPECT_EQ(red.vertices, 10);
    EXPECT_NEAR(red.Centre().x, at.x, 0.05f);
    EXPECT_NEAR(red.Centre().y, at.y, 0.05f);
    // Ten points on a circle of radius mark / 2.5, less the half pixel of anti-aliasing.
    EXPECT_NEAR(red.Height(), 2.0f * (frame.mark / 2.5f - 0.5f), 0.2f);

    int shown = 0;
    for (Handle<Asteroid> asteroid : game.World().asteroids)
    {
        Mark brown = MarkNear(MinimapAsteroidColour, At(frame, asteroid->transform.position), frame.mark);
        shown += brown.vertices > 0 ? 1 : 0;
    }
    ASSERT_GT(game.World().asteroids.Count(), 0);
    EXPECT_EQ(shown, game.World().asteroids.Count());
    EXPECT_EQ(VerticesOf(MinimapAsteroidColour), 10 * game.World().asteroids.Count());
}

// An asteroid floats over the cells: a tower under it, and a ship passing it, stay visible.
TEST(Minimap, AsteroidsLieUnderEveryOtherMark)
{
    GameUiDriver game;
    game.World().coins = 1000.0f;
    ASSERT_TRUE(game.Match().BuyTower(TowerKind::Archer, {5, 5}));
    ASSERT_TRUE(game.Match().BuyTower(TowerKind::Canon, {-6, 2}));
    AddShip(game, {-800.0f, 300.0f, 400.0f});
    game.Frame();
    ASSERT_GT(game.World().asteroids.Count(), 0);

    const int lastAsteroidVertex = VertexSpanOf(MinimapAsteroidColour).second;
    ASSERT_GE(lastAsteroidVertex, 0);
    for (ImU32 colour : {MinimapArcherColour, MinimapCanonColour, MinimapShipColour, MinimapCoreColour, MinimapPortalColour})
    {
        SCOPED_TRACE(colour);
        EXPECT_GT(VertexSpanOf(colour).first, lastAsteroidVertex);
    }
}

TEST(Minimap, EverythingIsClippedToTheWindow)
{
    GameUiDriver game;
    AddShip(game, {3000.0f, 300.0f, 0.0f});
    game.Frame();
    ImGuiWindow* pWindow = MinimapWindow();
    const ImDrawList* pList = pWindow->DrawList;
    // The ship's mark lies outside; the commands that draw marks are clipped to the window.
    const ImVec4 window(pWindow->Pos.x, pWindow->Pos.y, pWindow->Pos.x + pWindow->Size.x,
                        pWindow->Pos.y + pWindow->Size.y);
    unsigned int first = 0;
    for (const ImDrawCmd& cmd : pList->CmdBuffer)
    {
        for (unsigned int i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i)
        {
            const ImDrawVert& v = pList->VtxBuffer[pList->IdxBuffer[i]];
            if (v.col != MinimapShipColour)
                continue;
            EXPECT_GE(cmd.ClipRect.x, window.x - 0.5f);
            EXPECT_GE(cmd.ClipRect.y, window.y - 0.5f);
            EXPECT_LE(cmd.ClipRect.z, window.z + 0.5f);
            EXPECT_LE(cmd.ClipRect.w, window.w + 0.5f);
            EXPECT_GT(v.pos.x, cmd.ClipRect.z);
            ++first;
        }
    }
    EXPECT_GT(first, 0u);
}

// A thing on the map but right at its edge is marked whole, not cut by the window's edge
// (the minimap sits in the display's corner, so the window's edge is the display's).
TEST(Minimap, MarksAtTheEdgeOfTheMapShowWhole)
{
    GameUiDriver game;
    const MinimapFrame frame = MinimapFrame::For(1024.0f, 768.0f);
    const float edge = (frame.size / 2.0f - 0.5f) * frame.scale; // half a pixel inside
    struct Place
    {
        glm::vec3 world;
    };
    for (const Place& place : {Place{{0.0f, 0.0f, edge}}, Place{{edge, 0.0f, 0.0f}}, Place{{-edge, 0.0f, -edge}}})
    {
        game.World().RemoveAll();
        game.World().FlushRemoved();
        AddShip(game, place.world);
        Handle<Tower> tower = game.World().towers.Add();
        tower->Init(WorldToCell(place.world), TowerKind::Archer, 1);
        tower->transform.position = place.world;
        game.Frame();
        ImGuiWindow* pWindow = MinimapWindow();
        for (ImU32 colour : {MinimapShipColour, MinimapArcherColour})
        {
            SCOPED_TRACE(testing::Message() << "at " << place.world.x << ", " << place.world.z << " colour " << colour);
            ASSERT_GT(VerticesOf(colour), 0);
            for (const ImDrawVert& v : pWindow->DrawList->VtxBuffer)
            {
                if (v.col != colour)
                    continue;
                EXPECT_GE(v.pos.x, pWindow->Pos.x);
                EXPECT_GE(v.pos.y, pWindow->Pos.y);
                EXPECT_LE(v.pos.x, pWindow->Pos.x + pWindow->Size.x);
                EXPECT_LE(v.pos.y, pWindow->Pos.y + pWindow->Size.y);
            }
        }
    }
}

TEST(Minimap, TheCameraFrameStartsOnTheCoreAndFollowsTheCamera)
{
    GameUiDriver game;
    const MinimapFrame frame = MinimapFrame::For(1024.0f, 768.0f);
    const float h = 5.0f * frame.mark;
    const float w = h * 1024.0f / 768.0f;
    Mark start = MarkNear(MinimapCameraColour, ImVec2(frame.centre.x, frame.centre.y), w + 2.0f);
    ASSERT_GT(start.vertices, 0);
    EXPECT_NEAR(start.Centre().x, frame.centre.x, 0.01f);
    EXPECT_NEAR(start.Centre().y, frame.centre.y, 0.01f);
    // The outline is a one-pixel line, drawn half a pixel either side of the frame with half a
    // pixel of anti-aliasing beyond.
    EXPECT_NEAR(start.Width(), 2.0f * w + 2.0f, 0.05f);
    EXPECT_NEAR(start.Height(), 2.0f * h + 2.0f, 0.05f);

    // A second of Right and of Up: 500 units each way.
    game.HoldKey(InputKeys::Right, true);
    game.HoldKey(InputKeys::Up, true);
    game.Frames(60);
    game.HoldKey(InputKeys::Right, false);
    game.HoldKey(InputKeys::Up, false);
    game.Frame();
    const ImVec2 moved(frame.centre.x + 500.0f / frame.scale, frame.centre.y - 500.0f / frame.scale);
    Mark after = MarkNear(MinimapCameraColour, moved, w + 2.0f);
    EXPECT_NEAR(after.Centre().x, moved.x, 0.01f);
    EXPECT_NEAR(after.Centre().y, moved.y, 0.01f);
}

TEST(Minimap, FollowsTheDisplayHeightAndAlwaysShowsTheSameGround)
{
    GameUiDriver game(16, 1280.0f, 720.0f);
    MinimapFrame frame = MinimapFrame::For(1280.0f, 720.0f);
    EXPECT_NEAR(MinimapWindow()->Size.x, 720.0f / 3.5f, 1.0f);
    Mark portal = MarkNear(MinimapPortalColour, At(frame, {1500.0f, 0.0f, 0.0f}), 10.0f);
    EXPECT_NEAR((portal.Centre().x - frame.centre.x) / (720.0f / 3.5f), 1500.0f / 3779.0f, 1e-4f);

    // The window grows with the display.
    game.IO().DisplaySize = ImVec2(1920.0f, 1080.0f);
    game.Frame();
    frame = MinimapFrame::For(1920.0f, 1080.0f);
    EXPECT_NEAR(MinimapWindow()->Pos.x, 1920.0f - 1080.0f / 3.5f, 1.0f);
    EXPECT_NEAR(MinimapWindow()->Size.y, 1080.0f / 3.5f, 1.0f);
    portal = MarkNear(MinimapPortalColour, At(frame, {1500.0f, 0.0f, 0.0f}), 10.0f);
    EXPECT_EQ(portal.vertices, 16);
    EXPECT_NEAR((portal.Centre().x - frame.centre.x) / (1080.0f / 3.5f), 1500.0f / 3779.0f, 1e-4f);
}
