// The game layer's life cycle and match flow: Enter, defeat, victory, the boss, pause
// requests, Leave and Reset, and the scene it draws.

#include "MatchDriver.h"
#include "ScreenText.h"
#include "WorldDefaults.h"

#include "Zorvigil/Menus/ResultsLayer.h"

#include "Zorvigil/Entities/MapGrid.h"
#include "Zorvigil/Scene/Picking.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cfloat>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    // One frame at 60 frames per second; Update uses it by default, and the results screen is
    // rendered with it too.
    constexpr float Dt = 1.0f / 60.0f;

    // One frame of dt with one match step, inside a user-interface frame, without drawing.
    void Update(MatchDriver& driver, float dt = Dt)
    {
        driver.Ui().BeginFrame(dt);
        driver.Layer().UpdateFrame(dt);
        // The step runs after UpdateFrame and still runs in a frame whose keys ask for the pause,
        // as the Escape test shows.
        driver.Layer().Step();
        driver.Ui().EndFrame();
    }

    // Puts the match into its final wave with `ships` ships alive and none left to release.
    void FinalWave(MatchDriver& driver, int ships)
    {
        GameWorld& world = driver.World();
        // Setting the wave to the win condition makes the match count as in its final wave; the
        // boss and victory tests then vary only the ship count and the portals' releases around
        // it.
        world.wave = driver.Game().GetFlow().GetWinCondition();
        for (int i = 0; i < ships; ++i)
        {
            // Each ship gets a body in the app's physics engine; the Leave test shows that
            // EndMatch takes such bodies away, leaving only the core's.
            Handle<Ship> ship = world.ships.Add(driver.App().GetPhysicsEngine());
            ship->Init(glm::vec3(0.0f, -15.0f, -1500.0f), 1, ShipKind::Normal, world.wave, world.random);
        }
    }

    // A match from seed 1 with the default settings: win condition 3, portal 5 alone (it times the waves).
    class GameLayerMatch : public testing::Test
    {
    protected:
        // Starting in the constructor gives each TEST_F a fresh match from the same seed. Bit 4
        // (value 16) gives the single portal, which times the waves because it is the only one.
        GameLayerMatch() { driver.Start(1, MatchLength::TwoWaves, 16); }

        MatchDriver driver;
    };

    // Returns a raw pointer into the ship pool, good only until that ship is removed and flushed;
    // nullptr means no ship has isBoss set.
    const Ship* FindBoss(GameWorld& world)
    {
        for (Handle<Ship> ship : world.ships)
            if (ship->isBoss)
                return &*ship;
        return nullptr;
    }
}

TEST(GameLayer, ANewLayerWaitsWithItsDefaults)
{
    // Without Start the layer already holds these values; the Leave test shows that the win
    // condition and the hovered cell carry over from one match to the next.
    MatchDriver driver;
    EXPECT_EQ(3, driver.Game().GetFlow().GetWinCondition());
    EXPECT_EQ((GridCell{9, 5}), driver.Layer().GetHoveredCell());
    EXPECT_EQ(0, driver.Shop().GetPlacingKind());
    EXPECT_EQ((GridCell{0, 0}), driver.Shop().GetSelectedTowerCell());
    EXPECT_FALSE(driver.Game().GetFlow().IsBossSpawned());
}

TEST(GameLayer, EnterBuildsTheMapAndStartsTheMusic)
{
    MatchDriver driver;
    ::testing::internal::CaptureStdout();
    // Bits 0, 4 and 7 ask for three portals, and the win condition is passed as the plain number
    // 5; the captured line must match exactly, newline included.
    driver.Start(1, 5, 1 | 16 | 128);
    EXPECT_EQ("Switched to GameLayer, with a win condition of 5 waves\n", ::testing::internal::GetCapturedStdout());

    GameWorld& world = driver.World();
    EXPECT_EQ(5, driver.Game().GetFlow().GetWinCondition());
    EXPECT_EQ(glm::vec3(50.0f), world.core.transform.scale);
    // Twelve asteroids here, while seed 1 with two waves and one portal gives ten in the render
    // test, so the count does not follow from the seed alone.
    EXPECT_EQ(12, world.asteroids.Count());
    ASSERT_EQ(3, world.portals.Count());
    const glm::vec3 places[3] = {PortalPlace(0), PortalPlace(4), PortalPlace(7)};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(places[i], world.portals.Get(i)->transform.position);
        // Only the portal from the lowest set bit times the waves.
        EXPECT_EQ(i == 0, world.portals.Get(i)->controlsWaves);
    }
    // Enter plays exactly one sound: the music, looping at half volume.
    ASSERT_EQ(1u, driver.Audio().played.size());
    EXPECT_EQ(driver.Assets().musicSound, driver.Audio().played[0].clipId);
    EXPECT_FLOAT_EQ(0.5f, driver.Audio().played[0].volume);
    EXPECT_TRUE(driver.Audio().played[0].loop);
}

TEST(GameLayer, EveryPortalBitMakesAPortalInBitOrder)
{
    MatchDriver driver;
    // 255 sets all eight bits, so every portal place is used and index i of the pool holds
    // PortalPlace(i).
    driver.Start(1, MatchLength::TwoWaves, 255);
    ASSERT_EQ(8, driver.World().portals.Count());
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(PortalPlace(bit), driver.World().portals.Get(bit)->transform.position);
}

TEST(GameLayer, ASinglePortalTimesTheWaves)
{
    MatchDriver driver;
    // Bit 6 alone gives the portal at (0, 0, 1500), and as the only portal it times the waves.
    driver.Start(1, MatchLength::TwoWaves, 64);
    ASSERT_EQ(1, driver.World().portals.Count());
    const Portal& portal = *driver.World().portals.Get(0);
    EXPECT_EQ(glm::vec3(0.0f, 0.0f, 1500.0f), portal.transform.position);
    EXPECT_TRUE(portal.controlsWaves);
}

TEST_F(GameLayerMatch, NoLivesLeftAsksForGameOverAndStopsTheFrame)
{
    driver.World().lives = 0;
    // Also a won position: defeat is tested first.
    FinalWave(driver, 0);
    Update(driver);
    EXPECT_EQ(MatchOutcome::Lost, driver.Outcome());
    EXPECT_FLOAT_EQ(0.0f, driver.World().portals.Get(0)->waveTimer); // the systems did not run
    EXPECT_EQ(0, driver.World().ships.Count());                      // nor the boss
    // The last sound is the game-over clip at full volume, played once without looping.
    EXPECT_EQ(driver.Assets().gameOverSound, driver.Audio().played.back().clipId);
    EXPECT_FLOAT_EQ(1.0f, driver.Audio().played.back().volume);
    EXPECT_FALSE(driver.Audio().played.back().loop);
}

TEST(GameLayer, TheBossComesWhenAtMostTenShipsAreLeftInTheFinalWave)
{
    MatchDriver driver;
    driver.Start(1, MatchLength::TwoWaves, 2 | 16); // the first portal, at (0, 0, -1500), times the waves
    // Eleven ships is one more than ten, so this update must not bring the boss.
    FinalWave(driver, 11);
    Update(driver);
    EXPECT_FALSE(driver.Game().GetFlow().IsBossSpawned());

    Handle<Ship> one = driver.World().ships.Get(0);
    // Remove only marks the ship; FlushRemoved takes it out, so the next update counts ten ships
    // and brings the boss, which makes eleven again.
    driver.World().ships.Remove(one);
    driver.World().FlushRemoved();
    Update(driver);
    ASSERT_TRUE(driver.Game().GetFlow().IsBossSpawned());
    EXPECT_EQ(11, driver.World().ships.Count());
    const Ship* boss = FindBoss(driver.World());
    ASSERT_NE(nullptr, boss);
    EXPECT_NEAR(0.0f, boss->steering.waypoints[0].x, 1e-3f); // the route starts at the first portal
    // The first waypoint sits 300 units above -15, within one unit.
    EXPECT_NEAR(-15.0f + 300.0f, boss->steering.waypoints[0].y, 1.0f);
    // For a two-wave match the boss uses the cargo A model, a scale of 20 and a collision radius
    // of 10, and it spawns at its full 20000 health.
    EXPECT_EQ(glm::vec3(20.0f), boss->transform.scale);
    EXPECT_FLOAT_EQ(40.0f, boss->steering.maxSpeed);
    EXPECT_FLOAT_EQ(4.0f, boss->steering.maxForce);
    EXPECT_FLOAT_EQ(20000.0f, boss->maxHealth);
    EXPECT_FLOAT_EQ(20000.0f, boss->health);
    EXPECT_EQ(static_cast<int>(driver.Assets().cargoAModel), boss->meshId);
    EXPECT_FLOAT_EQ(10.0f, boss->physics.GetRadius());
}

TEST_F(GameLayerMatch, OnlyOneBossPerMatch)
{
    // With no other ships, the first update spawns the boss, which is then the only ship.
    FinalWave(driver, 0);
    Update(driver);
    EXPECT_EQ(1, driver.World().ships.Count());
    Handle<Ship> boss = driver.World().ships.Get(0);
    driver.World().ships.Remove(boss);
    driver.World().FlushRemoved();
    // The wave is still the final one and three ships is well under ten, so only the one-boss rule
    // keeps a second boss away.
    FinalWave(driver, 3);
    Update(driver);
    EXPECT_EQ(3, driver.World().ships.Count());
    EXPECT_EQ(nullptr, FindBoss(driver.World()));
}

TEST_F(GameLayerMatch, ShipsStillToBeReleasedPutTheBossOff)
{
    FinalWave(driver, 0);
    // A ship still to be released keeps the boss back even though the field is empty.
    driver.World().portals.Get(0)->shipsToSpawn = 1;
    driver.World().portals.Get(0)->spawnTimer = -100.0f;
    Update(driver);
    EXPECT_FALSE(driver.Game().GetFlow().IsBossSpawned());
    EXPECT_EQ(MatchOutcome::Running, driver.Outcome());
}

TEST_F(GameLayerMatch, WithoutAWaveTimingPortalNoBossComes)
{
    driver.World().portals.Get(0)->controlsWaves = false;
    FinalWave(driver, 0);
    Update(driver);
    // The boss is marked as spawned though no ship is added, so with the field empty the same
    // update wins the match.
    EXPECT_TRUE(driver.Game().GetFlow().IsBossSpawned());
    EXPECT_EQ(0, driver.World().ships.Count());
    EXPECT_EQ(MatchOutcome::Won, driver.Outcome());
}

namespace
{
    struct BossCase
    {
        int winCondition;
        float maxHealth;
    };

    class BossHealth : public ::testing::TestWithParam<BossCase>
    {
    };
}

TEST_P(BossHealth, GrowsWithTheMatchLength)
{
    MatchDriver driver;
    // The win condition is passed as a raw number: two waves give 20000, and longer matches give
    // more, from 30000 at 5 waves up to 180000 at 20.
    driver.Start(1, GetParam().winCondition, 16);
    FinalWave(driver, 0);
    Update(driver);
    const Ship* boss = FindBoss(driver.World());
    ASSERT_NE(nullptr, boss);
    EXPECT_FLOAT_EQ(GetParam().maxHealth, boss->maxHealth);
    EXPECT_FLOAT_EQ(GetParam().maxHealth, boss->health);
}

// A length the settings never offer keeps the Tank's health for its wave: (100 + 3 x 20) x 1.5.
INSTANTIATE_TEST_SUITE_P(Table, BossHealth,
                         ::testing::Values(BossCase{MatchLength::TwoWaves, 20000.0f}, BossCase{5, 30000.0f}, BossCase{10, 100000.0f},
                                           BossCase{20, 180000.0f}, BossCase{4, 240.0f}));

TEST_F(GameLayerMatch, TheMatchIsWonOnceTheBossIsFlushedFromTheFinalWave)
{
    FinalWave(driver, 0);
    Update(driver);
    EXPECT_EQ(MatchOutcome::Running, driver.Outcome());

    Handle<Ship> boss = driver.World().ships.Get(0);
    driver.World().ships.Remove(boss);
    EXPECT_EQ(1, driver.World().ships.Count()); // removed, still counted until a step flushes it
    EXPECT_EQ(MatchOutcome::Running, driver.Outcome());
    // The sounds are counted first, so that exactly one new sound, the win clip, can be checked.
    size_t sounds = driver.Audio().played.size();
    Update(driver); // the step flushes first, then finds the field empty
    EXPECT_EQ(MatchOutcome::Won, driver.Outcome());
    ASSERT_EQ(sounds + 1, driver.Audio().played.size());
    EXPECT_EQ(driver.Assets().winGameSound, driver.Audio().played.back().clipId);
    EXPECT_FLOAT_EQ(1.0f, driver.Audio().played.back().volume);
}

TEST(GameLayer, EndlessModeHasNoBossAndNoVictory)
{
    MatchDriver driver;
    driver.Start(1, MatchLength::Endless, 16);
    // Even at wave 50, far past every win condition in these tables, an endless match neither
    // brings the boss nor ends.
    driver.World().wave = 50;
    Update(driver);
    EXPECT_FALSE(driver.Game().GetFlow().IsBossSpawned());
    EXPECT_EQ(MatchOutcome::Running, driver.Outcome());
}

TEST_F(GameLayerMatch, EscapeAsksForThePauseAndTheFrameGoesOn)
{
    // The key is down for one Update of 0.5 s and released before the checks.
    driver.Ui().IO().KeysDown[InputKeys::Escape] = true;
    Update(driver, 0.5f);
    driver.Ui().IO().KeysDown[InputKeys::Escape] = false;
    EXPECT_TRUE(driver.IsPaused());
    // The frame's step still runs: one step, whatever the frame's length.
    EXPECT_FLOAT_EQ(Match::StepSeconds, driver.World().portals.Get(0)->waveTimer);
}

TEST(GameLayer, LeaveHandsOverTheResultsAndResets)
{
    MatchDriver driver;
    // A win condition of 10 with bits 4 and 5 gives two portals; the later Start must come back to
    // one.
    driver.Start(1, 10, 16 | 32);
    GameWorld& world = driver.World();
    world.wave = 7;
    // A match starts with 50 coins, as the new match below shows, so AddCoins brings them to 150
    // before the buy.
    world.AddCoins(100.0f);
    ASSERT_TRUE(driver.BuyTower(TowerKind::Archer, GridCell{4, 4}));
    ASSERT_TRUE(driver.SellTower(GridCell{4, 4}));
    // This ship has a physics body, so the body count after EndMatch shows that EndMatch removes
    // it.
    world.ships.Add(driver.App().GetPhysicsEngine());
    driver.Layer().SetGamepadMode(true);
    driver.Cam().transform.position.x = 400.0f;
    driver.Layer().SetHoveredCell(GridCell{3, 3});
    // Clearing the earlier stops leaves only the ones EndMatch makes for the comparison below.
    driver.Audio().stopped.clear();

    const MatchResults results = driver.Layer().EndMatch();
    EXPECT_EQ(7, results.maxWave);
    EXPECT_FLOAT_EQ(145.0f, results.coins); // 150 - 10 + 5 back from the sale
    // The total is 150, the 50 at the start plus the 100 added, so the 5 refunded by the sale is
    // not counted in it.
    EXPECT_FLOAT_EQ(150.0f, results.totalCoins);
    EXPECT_EQ(1, results.towers); // sold towers still count

    const Resources& r = driver.Assets();
    // EndMatch stops these four clips in this order, and the list must match exactly.
    EXPECT_EQ((std::vector<uint32_t>{r.musicSound, r.nextWaveSound, r.explosionSound, r.towerBuildSound}),
              driver.Audio().stopped);
    Zorva::Test::ExpectMatchDefaults(world);
    EXPECT_EQ(1, driver.App().GetPhysicsEngine()->GetObjectCount()); // only the core's body
    // Kept for the next match: the hovered cell and the win condition until the next Enter.
    EXPECT_EQ((GridCell{3, 3}), driver.Layer().GetHoveredCell());
    EXPECT_EQ(10, driver.Game().GetFlow().GetWinCondition());

    // The new Start replaces the kept win condition with two waves and builds only this match's
    // one portal.
    driver.Start(2, MatchLength::TwoWaves, 16);
    EXPECT_EQ(50.0f, world.coins);
    EXPECT_EQ(10, world.asteroids.Count());
    EXPECT_EQ(1, world.portals.Count());
    EXPECT_TRUE(world.portals.Get(0)->controlsWaves);
}

TEST_F(GameLayerMatch, ResetClearsTheBossAndThePlacement)
{
    FinalWave(driver, 0);
    Update(driver);
    // Buying starts placing a Canon, which Reset must cancel along with the boss flag.
    driver.Command(PlayerCommand{PlayerCommand::Type::Buy, TowerKind::Canon});
    driver.Layer().Reset();
    EXPECT_FALSE(driver.Game().GetFlow().IsBossSpawned());
    EXPECT_EQ(0, driver.Shop().GetPlacingKind());
}

TEST_F(GameLayerMatch, RenderDrawsTheRecordsInOrderThenTheCore)
{
    // The tower is added straight to the pool, so no coins or placement rules are involved, only
    // its drawing.
    Handle<Tower> tower = driver.World().towers.Add();
    tower->Init(GridCell{4, 4}, TowerKind::Archer, static_cast<int>(driver.Assets().turretGun1Model));
    driver.Step();
    const auto& draws = driver.Device().draws;
    const Resources& r = driver.Assets();
    std::vector<uint32_t> meshes;
    size_t coreAt = draws.size();
    // The loop stops at the first draw of the core's hangar mesh. If none is found, coreAt stays
    // at draws.size() and the ASSERT_LT after the next loop catches it.
    for (size_t i = 0; i < draws.size() && coreAt == draws.size(); ++i)
    {
        meshes.push_back(draws[i].meshId);
        if (draws[i].meshId == r.hangarModel)
            coreAt = i;
    }
    // The expected order is the portal's gate, the tower's gun then its base, ten asteroids, then
    // the core.
    std::vector<uint32_t> expected = {r.gateModel, r.turretGun1Model, r.turretBaseModel};
    expected.insert(expected.end(), 10, r.meteorModel);
    expected.push_back(r.hangarModel);
    EXPECT_EQ(expected, meshes);
    // After the core only the scene's marks (stars, glows), built from the cube.
    for (size_t i = coreAt + 1; i < draws.size(); ++i)
        EXPECT_EQ(draws[i].meshId, driver.App().GetGraphicsEngine()->GetPrimitiveMeshId(Primitive::Cube));
    ASSERT_LT(coreAt, draws.size());

    const RenderCommand& core = draws[coreAt];
    // The fourth column is the translation, so the core is drawn at the origin with the scale of
    // 50 that Enter gave it.
    EXPECT_EQ(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), core.model[3]);
    EXPECT_FLOAT_EQ(50.0f, core.model[0][0]);
    EXPECT_EQ(driver.Cam().view, core.view);
    EXPECT_NE(glm::mat4(1.0f), core.projection); // the camera has run
}

// A match lost with lives to spare (the boss at the core) or lost by two ships in the step that
// takes the last life: the lives read 0 on the heads-up display, in the charts' figures and in
// the results, never below; the game-over screen says what ended the match.
TEST(GameLayer, LivesShowNeverBelowZeroAndTheEndScreenSaysWhatEndedTheMatch)
{
    struct Row
    {
        const char* what;
        int lives;
        bool boss; // the boss reaches the core, else two ships
        const char* cause;
    };
    const Row rows[] = {
        {"the boss with 61 lives left", 61, true, "The boss reached the core."},
        {"two ships at the last life", 1, false, "Your lives ran out."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        MatchDriver driver;
        driver.Start(1, MatchLength::TwoWaves, 16);
        // The heads-up window shows from its second frame.
        driver.Step();
        driver.Step();
        GameWorld& world = driver.World();
        world.lives = row.lives;
        // The boss, like the two plain ships below, is put at (0, 20, 0), from where the next step
        // counts it as reaching the core.
        if (row.boss)
        {
            FinalWave(driver, 0);
            driver.Step();
            ASSERT_TRUE(driver.Game().GetFlow().IsBossSpawned());
            for (Handle<Ship> ship : world.ships)
                if (ship->isBoss)
                    ship->physics.SetPosition(glm::vec3(0.0f, 20.0f, 0.0f));
        }
        else
        {
            for (int i = 0; i < 2; ++i)
                world.ships.Add(driver.App().GetPhysicsEngine())
                    ->Init(glm::vec3(0.0f, 20.0f, 0.0f), 1, ShipKind::Normal, 1, world.random);
        }
        // The step the ships reach the core in is drawn; the next one ends the match.
        driver.Step();
        // From 1 life, two ships take the count below zero; from 61, the boss alone does, so the
        // boss costs more than 61 lives.
        ASSERT_LT(world.lives, 0) << "the simulation's own value is left as it is";
        Zorva::Test::ScreenText text;
        text.Read();
        EXPECT_TRUE(text.Contains("Lives: 0"));
        // The display clamps the value to 0; a minus sign after "Lives: " would mean the negative
        // value showed through.
        EXPECT_FALSE(text.Contains("Lives: -"));
        driver.Step();
        ASSERT_EQ(driver.Outcome(), MatchOutcome::Lost);
        for (const WaveStatistics& wave : driver.Game().GetStatistics().waves)
            EXPECT_GE(wave.lives, 0) << "wave " << wave.wave;

        // The results screen is fed as a layer switch would feed it: the match's statistics plus
        // the results from Finish.
        LayerSwitch change;
        change.statistics = driver.Game().GetStatistics();
        change.results = driver.Finish();
        EXPECT_EQ(change.results.lives, 0);
        EXPECT_EQ(change.results.bossReachedCore, row.boss);
        LayerState state;
        ResultsLayer gameOver(&state, ResultsLayer::Lost);
        // Enter's console output is captured only to keep it out of the test log; its text is not
        // checked.
        testing::internal::CaptureStdout();
        gameOver.Enter(change);
        testing::internal::GetCapturedStdout();
        // Two frames are rendered before the text is read, the same count the heads-up display
        // above needs before it shows.
        for (int i = 0; i < 2; ++i)
        {
            driver.Ui().BeginFrame();
            gameOver.Render(Dt);
            driver.Ui().EndFrame();
        }
        text.Read();
        EXPECT_TRUE(text.Contains(row.cause));
    }
}

// Placing started by the buy key puts the cursor on the free cell nearest the view's centre,
// wherever the mouse pointer rests: in a corner, or off the window.
TEST(GameLayer, PlacingByKeysStartsOnTheFreeCellNearestTheViewsCentre)
{
    for (const bool pointerInside : {true, false})
    {
        SCOPED_TRACE(pointerInside ? "pointer in the top-left corner" : "pointer off the window");
        MatchDriver driver;
        driver.Start(1, MatchLength::TwoWaves, 16);
        // A value of 4 puts the pointer near the top-left corner and -FLT_MAX puts it outside the
        // window, so neither position lands on the centre cell by chance.
        const float at = pointerInside ? 4.0f : -FLT_MAX;
        driver.Ui().SetMouse(at, at);
        driver.Step();
        driver.Step();
        // The key '1' is held for a single step, and three more steps run before the checks.
        driver.Ui().SetKeyDown('1', true);
        driver.Step();
        driver.Ui().SetKeyDown('1', false);
        for (int i = 0; i < 3; ++i)
            driver.Step();
        ASSERT_TRUE(driver.Shop().IsPlacing());

        const Camera& camera = driver.Layer().GetCamera();
        const glm::vec2 display(driver.Ui().IO().DisplaySize.x, driver.Ui().IO().DisplaySize.y);
        glm::vec3 ground;
        // The view's centre is picked onto the ground and turned into a cell; that cell need not
        // be free.
        ASSERT_TRUE(PickGroundPoint(camera, display * 0.5f, display, ground));
        const GridCell centre = WorldToCell(ground);
        const GridCell cell = driver.Layer().GetHoveredCell();
        EXPECT_TRUE(IsCellBuildable(driver.World(), cell));
        // This is the squared grid distance from the centre cell: a cell two across and one up is
        // 4 + 1 = 5 away.
        auto away = [&](GridCell c) { return (c.x - centre.x) * (c.x - centre.x) + (c.y - centre.y) * (c.y - centre.y); };
        // Only an 11 by 11 block around the centre is searched. A free cell there that is strictly
        // nearer than the hovered one fails the test, while ties pass.
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx)
            {
                if (const GridCell other{centre.x + dx, centre.y + dy}; IsCellBuildable(driver.World(), other))
                {
                    EXPECT_GE(away(other), away(cell)) << "a free cell nearer the centre: " << other.x << ", " << other.y;
                }
            }
        glm::vec2 pixel;
        // The chosen cell's world point must project to a pixel strictly inside the display.
        ASSERT_TRUE(WorldToScreen(camera, CellToWorld(cell), display, pixel));
        EXPECT_TRUE(pixel.x > 0.0f && pixel.x < display.x && pixel.y > 0.0f && pixel.y < display.y) << "in view";
    }
}
