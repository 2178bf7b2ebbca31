// Buying, placing, previewing, selecting, upgrading and selling towers through the game layer.

#include "MatchDriver.h"

#include "Zorvigil/Entities/TowerKinds.h"
#include "Zorvigil/Scene/RangeRing.h"

#include <gtest/gtest.h>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    // Each test gets a fresh match with seed 1, two waves and portal mask 16. The tests rely on it
    // starting with 50 coins and both kinds priced at 10.
    class GameTowersTest : public ::testing::Test
    {
    protected:
        GameTowersTest() { m_driver.Start(1, MatchLength::TwoWaves, 16); }

        GameLayer& Layer() { return m_driver.Layer(); }
        GameWorld& World() { return m_driver.World(); }
        const TowerShop& Shop() const { return m_driver.Shop(); }
        void Command(const PlayerCommand& command) { m_driver.Command(command); }
        bool Select(GridCell cell) { return m_driver.Select(cell); }
        bool UpgradeSelected() { return m_driver.UpgradeSelected(); }
        bool SellSelected() { return m_driver.SellSelected(); }

        // The buy button, then a click on `cell`.
        void Place(int kind, GridCell cell)
        {
            // The Buy command puts the shop in placing mode for the kind; the driver's Place is
            // the click on the cell.
            Command(PlayerCommand{PlayerCommand::Type::Buy, kind});
            m_driver.Place(kind, cell);
        }
        // A click on the hovered cell while placing.
        void PlaceCurrentTower() { m_driver.Place(Shop().GetPlacingKind(), Layer().GetHoveredCell()); }

        // Returns null when no tower stands on the cell, which several tests check.
        Tower* TowerOn(GridCell cell) { return m_driver.TowerAt(cell); }

        // Every draw of `meshId` among `draws` is tinted red, as a blocked placement shows.
        static void ExpectRed(const std::vector<RenderCommand>& draws, uint32_t meshId)
        {
            // If no draw uses the mesh this checks nothing, so callers count those draws
            // separately.
            for (const RenderCommand& command : draws)
            {
                if (command.meshId == meshId)
                {
                    EXPECT_EQ(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), command.color);
                }
            }
        }

        // Draws one frame and returns what reached the device.
        const std::vector<RenderCommand>& Frame()
        {
            // The returned reference points at the device's own list. The tests copy it into a
            // vector.
            m_driver.Step();
            return m_driver.Device().draws;
        }

        MatchDriver m_driver;
    };
}

TEST_F(GameTowersTest, EachPurchaseDoublesThePriceOfItsKind)
{
    // Shift is held for the whole test, so placing continues while the player can afford the next
    // tower.
    m_driver.Ui().IO().KeyShift = true;
    Place(TowerKind::Archer, GridCell{4, 4});
    EXPECT_FLOAT_EQ(40.0f, World().coins);
    EXPECT_FLOAT_EQ(20.0f, World().archerPrice);
    EXPECT_EQ(TowerKind::Archer, Shop().GetPlacingKind()); // Shift held, 40 >= 2 x 10

    Layer().SetHoveredCell(GridCell{4, 5});
    PlaceCurrentTower();
    // The second Archer cost 20 and raised the price to 40, so coins go 50 → 40 → 20. The Canon
    // price is unaffected.
    EXPECT_FLOAT_EQ(20.0f, World().coins);
    EXPECT_FLOAT_EQ(40.0f, World().archerPrice);
    EXPECT_EQ(0, Shop().GetPlacingKind()); // a third is not affordable, Shift or not
    EXPECT_FLOAT_EQ(10.0f, World().canonPrice);
    // Spending leaves totalCoins untouched, and towersPlaced counts both purchases.
    EXPECT_FLOAT_EQ(50.0f, World().totalCoins);
    EXPECT_EQ(2, World().towersPlaced);
}

TEST_F(GameTowersTest, WithoutShiftPlacementEndsAfterOneTower)
{
    Place(TowerKind::Canon, GridCell{4, 4});
    EXPECT_EQ(0, Shop().GetPlacingKind());
}

TEST_F(GameTowersTest, InGamepadModeTheRightShoulderKeepsPlacing)
{
    m_driver.Layer().SetGamepadMode(true);
    // In gamepad mode, holding the right shoulder (FocusNext) is what keeps placing after a tower.
    m_driver.Ui().IO().NavInputs[ImGuiNavInput_FocusNext] = 1.0f;
    Place(TowerKind::Canon, GridCell{4, 4});
    EXPECT_EQ(TowerKind::Canon, Shop().GetPlacingKind());
    m_driver.Ui().IO().NavInputs[ImGuiNavInput_FocusNext] = 0.0f;
    m_driver.Ui().IO().KeyShift = true; // Shift does not count for the gamepad
    Layer().SetHoveredCell(GridCell{4, 5});
    PlaceCurrentTower();
    EXPECT_EQ(0, Shop().GetPlacingKind());
}

TEST_F(GameTowersTest, APlacedTowerStandsOnTheHoveredCellWithItsKindsGun)
{
    Place(TowerKind::Canon, GridCell{-3, 7});
    Tower* tower = TowerOn(GridCell{-3, 7});
    ASSERT_NE(nullptr, tower);
    EXPECT_EQ(TowerKind::Canon, tower->kind);
    EXPECT_EQ(static_cast<int>(m_driver.Assets().turretGun2Model), tower->meshId);
    // Cell (x, z) maps to 100 units per cell on x and z, and the tower's position is at height 60.
    EXPECT_EQ(glm::vec3(-300.0f, 60.0f, 700.0f), tower->transform.position);
    const Zorva::Test::PlayedSound& sound = m_driver.Audio().played.back();
    EXPECT_EQ(m_driver.Assets().towerBuildSound, sound.clipId);
    EXPECT_FLOAT_EQ(0.5f, sound.volume);
    EXPECT_FALSE(sound.loop);

    Place(TowerKind::Archer, GridCell{-4, 7});
    // Archers use gun model 1 and Canons gun model 2.
    EXPECT_EQ(static_cast<int>(m_driver.Assets().turretGun1Model), TowerOn(GridCell{-4, 7})->meshId);
}

TEST_F(GameTowersTest, TheBuildableTestRunsWithThePreviewEveryFrame)
{
    const Resources& r = m_driver.Assets();
    Command(PlayerCommand{PlayerCommand::Type::Buy, TowerKind::Archer});

    Layer().SetHoveredCell(GridCell{5, 2});
    std::vector<RenderCommand> draws = Frame();
    EXPECT_FALSE(Layer().IsPlacementBlocked());
    ASSERT_GE(draws.size(), 2u);
    // The preview follows the core: gun then base, white, at the cell.
    size_t core = 0;
    // The hangar draw is the core. The preview's gun and base are drawn right after it.
    while (draws[core].meshId != r.hangarModel)
        ++core;
    ASSERT_LT(core + 2, draws.size());
    EXPECT_EQ(r.turretGun1Model, draws[core + 1].meshId);
    EXPECT_EQ(r.turretBaseModel, draws[core + 2].meshId);
    // Cell (5, 2) puts the gun at (500, 60, 200) and the base at ground height. The base's x scale
    // is 30.
    EXPECT_EQ(glm::vec4(500.0f, 60.0f, 200.0f, 1.0f), draws[core + 1].model[3]);
    EXPECT_EQ(glm::vec4(500.0f, 0.0f, 200.0f, 1.0f), draws[core + 2].model[3]);
    EXPECT_FLOAT_EQ(30.0f, draws[core + 2].model[0][0]);
    EXPECT_EQ(glm::vec4(1.0f), draws[core + 1].color);

    // The core's block: a red preview.
    Layer().SetHoveredCell(GridCell{1, -1});
    draws = Frame();
    EXPECT_TRUE(Layer().IsPlacementBlocked());
    // The preview is still drawn on a blocked cell, but only once and in red.
    EXPECT_EQ(1, m_driver.Device().CountDraws(r.turretGun1Model));
    ExpectRed(draws, r.turretGun1Model);
}

TEST_F(GameTowersTest, HoveringATowerWhilePlacingTintsItRedInsteadOfAPreview)
{
    const Resources& r = m_driver.Assets();
    Place(TowerKind::Canon, GridCell{4, 4});
    Command(PlayerCommand{PlayerCommand::Type::Buy, TowerKind::Archer});
    Layer().SetHoveredCell(GridCell{4, 4});
    Frame(); // the check tints the tower, which is drawn red in the next frame
    std::vector<RenderCommand> draws = Frame();
    EXPECT_TRUE(Layer().IsPlacementBlocked());
    // With a tower under the cursor, no preview gun is drawn at all. Only the existing Canon's gun
    // turns red.
    EXPECT_EQ(0, m_driver.Device().CountDraws(r.turretGun1Model));
    ExpectRed(draws, r.turretGun2Model);
}

TEST_F(GameTowersTest, SellingTheOnlyArcherReturnsAQuarterOfItsKindsPrice)
{
    // The one purchase raised the Archer price to 20. Selling returns a quarter of that, 5, and
    // sets the price back to 10.
    Place(TowerKind::Archer, GridCell{4, 4});
    ASSERT_TRUE(Select(GridCell{4, 4}));
    float before = World().coins;
    EXPECT_TRUE(SellSelected());
    EXPECT_FLOAT_EQ(before + 5.0f, World().coins);
    EXPECT_FLOAT_EQ(10.0f, World().archerPrice);
    // Selling clears the selection to {0, 0}. It leaves towersPlaced and totalCoins as they were.
    EXPECT_EQ((GridCell{0, 0}), Shop().GetSelectedTowerCell());
    EXPECT_EQ(1, World().towersPlaced);
    EXPECT_FLOAT_EQ(50.0f, World().totalCoins);
    // The sold tower leaves the world's list only after a step has flushed removals.
    m_driver.Step();
    EXPECT_EQ(0, World().towers.Count());
}

TEST_F(GameTowersTest, SellingALevelThreeArcherReturnsHalfOfWhatItCost)
{
    // The 810 coins are exactly the purchase plus both upgrades, so 0 remain after them.
    World().coins = 810.0f;
    Place(TowerKind::Archer, GridCell{4, 4});
    ASSERT_TRUE(Select(GridCell{4, 4}));
    ASSERT_TRUE(UpgradeSelected());
    ASSERT_TRUE(UpgradeSelected());
    EXPECT_FLOAT_EQ(0.0f, World().coins);
    EXPECT_TRUE(SellSelected());
    EXPECT_FLOAT_EQ(405.0f, World().coins); // (10 + 600 + 200) / 2
}

TEST_F(GameTowersTest, UpgradingACanonTakesItsPriceAndShowsTheNextLevel)
{
    Place(TowerKind::Canon, GridCell{4, 4});
    World().coins = 300.0f;
    ASSERT_TRUE(Select(GridCell{4, 4}));
    // A level 1 Canon's upgrade costs 300, and level 2's costs 800.
    EXPECT_FLOAT_EQ(300.0f, Shop().GetUpgradePrice());
    EXPECT_TRUE(UpgradeSelected());
    EXPECT_FLOAT_EQ(0.0f, World().coins);
    EXPECT_EQ(2, TowerOn(GridCell{4, 4})->level);
    EXPECT_EQ(2, Shop().GetSelectedTower().level);
    EXPECT_FLOAT_EQ(800.0f, Shop().GetUpgradePrice());
    const Zorva::Test::PlayedSound& sound = m_driver.Audio().played.back();
    EXPECT_EQ(m_driver.Assets().towerUpgradeSound, sound.clipId);
    EXPECT_FLOAT_EQ(1.0f, sound.volume);

    // A refused upgrade leaves the level and the coins unchanged.
    EXPECT_FALSE(UpgradeSelected()); // 0 coins < 800
    World().coins = 800.0f;
    EXPECT_TRUE(UpgradeSelected());
    EXPECT_EQ(3, TowerOn(GridCell{4, 4})->level);
    World().coins = 5000.0f;
    EXPECT_FALSE(UpgradeSelected()); // level 3 offers no upgrade
    // At level 3 the upgrade price reads 0, and the coins stay at 5000.
    EXPECT_FLOAT_EQ(0.0f, Shop().GetUpgradePrice());
    EXPECT_FLOAT_EQ(5000.0f, World().coins);
}

TEST_F(GameTowersTest, SelectingAnotherTowerMovesTheHighlight)
{
    World().coins = 500.0f;
    Place(TowerKind::Archer, GridCell{4, 4});
    Place(TowerKind::Canon, GridCell{6, 4});
    ASSERT_TRUE(Select(GridCell{4, 4}));
    // Selecting the tower that is already selected returns false.
    EXPECT_FALSE(Select(GridCell{4, 4})); // already selected
    ASSERT_TRUE(Select(GridCell{6, 4}));
    // Selecting a second tower clears the first tower's highlight.
    EXPECT_FALSE(TowerOn(GridCell{4, 4})->selected);
    EXPECT_TRUE(TowerOn(GridCell{6, 4})->selected);
    EXPECT_EQ(TowerKind::Canon, Shop().GetSelectedTower().kind);

    Command(PlayerCommand{PlayerCommand::Type::Deselect});
    EXPECT_FALSE(TowerOn(GridCell{6, 4})->selected);
    EXPECT_EQ((GridCell{0, 0}), Shop().GetSelectedTowerCell());
    // After Deselect, the selected tower reads kind None and the cell {0, 0}.
    EXPECT_EQ(TowerKind::None, Shop().GetSelectedTower().kind);
    EXPECT_FALSE(Select(GridCell{5, 5})); // no tower there
}

TEST_F(GameTowersTest, PlacingOrMovingTheCameraClosesTheUpgradeMenu)
{
    Place(TowerKind::Archer, GridCell{4, 4});
    ASSERT_TRUE(Select(GridCell{4, 4}));
    m_driver.Step();
    EXPECT_EQ((GridCell{4, 4}), Shop().GetSelectedTowerCell());

    // The arrow key moves the camera. The menu asks to close in that step but stays selected until
    // the next.
    m_driver.Ui().IO().KeysDown[InputKeys::Left] = true; // an arrow key
    m_driver.Step();
    m_driver.Ui().IO().KeysDown[InputKeys::Left] = false;
    m_driver.Step(); // the menu asked to close; this step applies it
    EXPECT_EQ((GridCell{0, 0}), Shop().GetSelectedTowerCell());
    EXPECT_FALSE(TowerOn(GridCell{4, 4})->selected);

    ASSERT_TRUE(Select(GridCell{4, 4}));
    // Entering placing mode also closes the menu, again one step after the request.
    Command(PlayerCommand{PlayerCommand::Type::Buy, TowerKind::Canon});
    m_driver.Step();
    m_driver.Step();
    EXPECT_EQ((GridCell{0, 0}), Shop().GetSelectedTowerCell());
}

TEST_F(GameTowersTest, PlacingAnUnknownKindChangesNothing)
{
    // A Place command with kind None adds no tower and leaves the coins and both prices at their
    // starting values.
    Command(PlayerCommand{PlayerCommand::Type::Place, TowerKind::None, GridCell{4, 4}, false});
    EXPECT_EQ(nullptr, TowerOn(GridCell{4, 4}));
    EXPECT_FLOAT_EQ(50.0f, World().coins);
    EXPECT_FLOAT_EQ(10.0f, World().archerPrice);
    EXPECT_FLOAT_EQ(10.0f, World().canonPrice);
}

// Every kind of the table as the shop builds and upgrades it: the tower carries the table's
// figures to the bit at each level, costs what the table says, and the kind's price doubles.
TEST_F(GameTowersTest, BuiltAndUpgradedTowersCarryTheirKindsTableFigures)
{
    GridCell cell{4, 4};
    // The cell moves 2 to the right per kind, so each kind's tower gets its own cell.
    for (int kind = TowerKind::None + 1; kind < TowerKindCount; ++kind, cell.x += 2)
    {
        const TowerKindInfo& info = TowerKinds[kind];
        SCOPED_TRACE(info.name);
        World().coins = 10000.0f;
        // info.price is a pointer to the world member holding that kind's current price. It is
        // read before the purchase so the doubling can be checked.
        const float price = World().*info.price;
        Place(kind, cell);
        ASSERT_NE(TowerOn(cell), nullptr);
        EXPECT_EQ(World().*info.price, 2.0f * price);
        EXPECT_EQ(TowerOn(cell)->meshId, static_cast<int>(m_driver.Assets().*info.gunModel));
        // A new tower starts with its cooldown equal to the level 1 fire interval.
        EXPECT_EQ(TowerOn(cell)->stats[0].cooldown, info.levels[0].fireInterval);

        ASSERT_TRUE(Select(cell));
        // Level 3's entry is 0: the upgrade is refused, and coins minus 0 leaves them unchanged.
        const float upgradeCosts[] = {info.upgradeCostLevel2, info.upgradeCostLevel3, 0.0f};
        for (int level = 1; level <= 3; ++level)
        {
            const Tower& tower = *TowerOn(cell);
            ASSERT_EQ(tower.level, level);
            // Exact float equality is used, so the tower must carry the table's figures unchanged
            // at each level.
            EXPECT_EQ(tower.stats[0].fireInterval, info.levels[level - 1].fireInterval) << "level " << level;
            EXPECT_EQ(tower.stats[0].range, info.levels[level - 1].range) << "level " << level;
            EXPECT_EQ(tower.stats[0].damage, info.levels[level - 1].damage) << "level " << level;
            EXPECT_EQ(TowerRange(kind, level), info.levels[level - 1].range) << "level " << level;
            EXPECT_EQ(Shop().GetUpgradePrice(), upgradeCosts[level - 1]) << "level " << level;
            const float coins = World().coins;
            EXPECT_EQ(UpgradeSelected(), level < 3);
            EXPECT_EQ(World().coins, coins - upgradeCosts[level - 1]);
        }
    }
}
