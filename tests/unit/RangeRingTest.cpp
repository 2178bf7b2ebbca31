// Range rings: the radius each ring shows is the reach the tower really has (or will have after
// its next upgrade), and the game layer draws the rings on the ground around the right cell.

#include "MatchDriver.h"

#include "Zorvigil/Hud/HudLayout.h"
#include "Zorvigil/Scene/Picking.h"
#include "Zorvigil/Scene/RangeRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    struct RangeCase
    {
        const char* name;
        int kind;
        int level;
        float range; // the figure the player reads in the upgrade menu
    };

    void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

    const RangeRing* Find(const RangeRings& rings, int role)
    {
        for (int i = 0; i < rings.count; ++i)
            if (rings.rings[i].role == role)
                return &rings.rings[i];
        return nullptr;
    }

    // How many of a ring's points, projected with the match camera, have a vertex of the user
    // interface's background list within three pixels (a line's edges): the ring is drawn there.
    int PointsDrawn(MatchDriver& driver, const glm::vec3& centre, float radius)
    {
        const ImDrawList* pList = ImGui::GetBackgroundDrawList();
        const ImGuiIO& io = ImGui::GetIO();
        RangeRing ring;
        ring.centre = centre;
        ring.radius = radius;
        int drawn = 0;
        for (int i = 0; i < RangeRingPoints; i += 6)
        {
            glm::vec2 p;
            if (!WorldToScreen(driver.Cam(), RangeRingPoint(ring, i), glm::vec2(io.DisplaySize.x, io.DisplaySize.y), p))
                continue;
            bool near = false;
            for (const ImDrawVert& v : pList->VtxBuffer)
                near = near || (std::fabs(v.pos.x - p.x) < 3.0f && std::fabs(v.pos.y - p.y) < 3.0f);
            drawn += near ? 1 : 0;

        }
        return drawn;
    }
}

class RangeRingTest : public testing::TestWithParam<RangeCase>
{
};

// A tower brought to the level, then selected: its ring is the range it targets with, and the
// next-level ring is the range the upgrade really gives.
TEST_P(RangeRingTest, SelectedTowerShowsItsRangeAndTheNextLevels)
{
    const RangeCase& c = GetParam();
    MatchDriver driver;
    driver.Start(1, MatchLength::TwoWaves, 16);
    driver.World().coins = 100000.0f;
    const GridCell cell{4, 4};
    ASSERT_TRUE(driver.BuyTower(c.kind, cell));
    for (int level = 1; level < c.level; ++level)
        ASSERT_TRUE(driver.UpgradeTower(cell));
    ASSERT_TRUE(driver.Select(cell));
    const Tower& selected = driver.Shop().GetSelectedTower();
    ASSERT_EQ(selected.level, c.level);

    const RangeRings rings = RangeRingsFor(0, GridCell{0, 0}, false, true, selected);
    const RangeRing* pCurrent = Find(rings, RangeRing::Current);
    ASSERT_NE(pCurrent, nullptr);
    EXPECT_FLOAT_EQ(pCurrent->radius, c.range);
    EXPECT_FLOAT_EQ(pCurrent->radius, TowerRange(c.kind, c.level));
    Tower* pBuilt = nullptr;
    for (Handle<Tower> tower : driver.World().towers)
        pBuilt = &*tower;
    ASSERT_NE(pBuilt, nullptr);
    EXPECT_FLOAT_EQ(pCurrent->radius, pBuilt->stats[0].range) << "the reach the tower targets with";
    EXPECT_EQ(pCurrent->centre, CellToWorld(cell));

    const RangeRing* pNext = Find(rings, RangeRing::NextLevel);
    if (c.level == 3)
    {
        EXPECT_EQ(pNext, nullptr) << "no next level";
        EXPECT_EQ(rings.count, 1);
        return;
    }
    ASSERT_NE(pNext, nullptr);
    Tower upgraded = *pBuilt;
    upgraded.Upgrade();
    EXPECT_FLOAT_EQ(pNext->radius, upgraded.stats[0].range);
    EXPECT_GT(pNext->radius, pCurrent->radius);
    EXPECT_FLOAT_EQ(pNext->radius, TowerRange(c.kind, c.level + 1));
}

INSTANTIATE_TEST_SUITE_P(KindsAndLevels, RangeRingTest,
                         testing::Values(RangeCase{"Archer1", TowerKind::Archer, 1, 500.0f},
                                         RangeCase{"Archer2", TowerKind::Archer, 2, 700.0f},
                                         RangeCase{"Archer3", TowerKind::Archer, 3, 800.0f},
                                         RangeCase{"Canon1", TowerKind::Canon, 1, 300.0f},
                                         RangeCase{"Canon2", TowerKind::Canon, 2, 400.0f},
                                         RangeCase{"Canon3", TowerKind::Canon, 3, 500.0f}),
                         [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(RangeRing, PlacingShowsTheLevelOneRangeOfTheKindOnTheHoveredCellRedWhenBlocked)
{
    Tower none;
    for (int kind : {TowerKind::Archer, TowerKind::Canon})
    {
        const RangeRings free = RangeRingsFor(kind, GridCell{-3, 7}, false, false, none);
        ASSERT_EQ(free.count, 1);
        EXPECT_EQ(free.rings[0].role, RangeRing::Placing);
        EXPECT_EQ(free.rings[0].centre, CellToWorld(GridCell{-3, 7}));
        // The same figure as the placing information in the heads-up display.
        EXPECT_FLOAT_EQ(free.rings[0].radius, TowerKinds[kind].levels[0].range);

        const RangeRings blocked = RangeRingsFor(kind, GridCell{-3, 7}, true, false, none);
        ASSERT_EQ(blocked.count, 1);
        EXPECT_GT(blocked.rings[0].colour.r, 2.0f * blocked.rings[0].colour.g) << "red";
        EXPECT_LT(free.rings[0].colour.r, free.rings[0].colour.b) << "not red";
    }
    EXPECT_EQ(RangeRingsFor(0, GridCell{1, 1}, false, false, none).count, 0);
    EXPECT_FLOAT_EQ(TowerRange(TowerKind::None, 1), 0.0f);
    EXPECT_FLOAT_EQ(TowerRange(TowerKind::Archer, 4), 0.0f);
}

// Through the game layer: the rings are drawn around the right cell, and only while asked for.
// The background list is read right after the frame; the grid's lines are drawn there too, so
// the cell is chosen where no grid line crosses the ring's sample points.
TEST(RangeRing, TheGameLayerDrawsThePlacingRingAndTheSelectedTowersRings)
{
    MatchDriver driver;
    driver.Start(1, MatchLength::TwoWaves, 16);
    driver.World().coins = 100000.0f;
    const int samples = RangeRingPoints / 6;
    driver.Step();
    const glm::vec3 hovered = CellToWorld(GridCell{-2, 1});
    EXPECT_LT(PointsDrawn(driver, hovered, TowerKinds[TowerKind::Archer].levels[0].range), samples / 2);

    driver.Command(PlayerCommand{PlayerCommand::Type::Buy, TowerKind::Archer});
    driver.Layer().SetHoveredCell(GridCell{-2, 1});
    driver.Ui().IO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX); // picking keeps the cell
    driver.Step();
    EXPECT_EQ(PointsDrawn(driver, hovered, TowerKinds[TowerKind::Archer].levels[0].range), samples);
    driver.Command(PlayerCommand{PlayerCommand::Type::Cancel});

    ASSERT_TRUE(driver.BuyTower(TowerKind::Canon, GridCell{3, -1}));
    ASSERT_TRUE(driver.Select(GridCell{3, -1}));
    driver.Step();
    const glm::vec3 tower = CellToWorld(GridCell{3, -1});
    EXPECT_EQ(PointsDrawn(driver, tower, 300.0f), samples) << "current range";
    EXPECT_EQ(PointsDrawn(driver, tower, 400.0f), samples) << "next level's range";
    EXPECT_LT(PointsDrawn(driver, hovered, TowerKinds[TowerKind::Archer].levels[0].range), samples / 2) << "placing is over";
}
