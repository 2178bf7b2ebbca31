// The scene drawer: the records' looks, what is only seen (facing, turn, pulse, tint), drawing
// between two steps, and a ship seen moving smoothly at any refresh rate through the game layer.

#include "SystemFixture.h"

#include "Zorvigil/Controls/InputKeys.h"
#include "Zorvigil/Match/MatchSettings.h"
#include "Zorvigil/Scene/SceneDrawer.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <random>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    // Fixture that owns a SceneDrawer wired to the driver's graphics engine and assets, plus tint
    // settings that every frame it builds picks up.
    class SceneDrawerTest : public Test::SystemFixture
    {
    protected:
        // Queues the world through the drawer, renders it, and returns the device's recorded
        // draws; the tests index these by position, so they rely on the order in which the drawer
        // emits them.
        std::vector<RenderCommand> Draw(float frameTime = 0.0f, float fraction = 1.0f)
        {
            // The frame time drives the looks that change over time (pulse, gun turn); the
            // fraction picks the place between a body's last two physics steps.
            SceneFrame frame = Frame(frameTime, fraction);
            m_drawer.DrawWorld(frame);
            m_driver.App().GetGraphicsEngine()->Render();
            return m_driver.Device().draws;
        }

        // Reads the fixture's tint fields anew on every call, so a test can change m_tint or
        // m_tintCell between two Draw calls.
        SceneFrame Frame(float frameTime, float fraction)
        {
            SceneFrame frame;
            frame.pWorld = &World();
            frame.frameTime = frameTime;
            frame.fraction = fraction;
            frame.tinted = m_tinted;
            frame.tintCell = m_tintCell;
            frame.tint = m_tint;
            return frame;
        }

        // The gun model id is passed as an int, and the tower starts as an Archer on the given
        // cell.
        Tower& AddTower(GridCell cell = GridCell{0, 0})
        {
            Handle<Tower> tower = World().towers.Add();
            tower->Init(cell, TowerKind::Archer, static_cast<int>(m_driver.Assets().turretGun1Model));
            return *tower;
        }

        // The gun's barrel (its local +Z) as drawn.
        static glm::vec3 Barrel(const RenderCommand& gun)
        {
            // With w = 0 the translation drops out, so only rotation and scale remain, and
            // normalising removes the scale.
            return glm::normalize(glm::vec3(gun.model * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f)));
        }

        // Built from m_driver of the base fixture, which the base class constructs before this
        // member.
        SceneDrawer m_drawer{m_driver.App().GetGraphicsEngine(), &m_driver.Assets()};
        // Untinted by default; the white tint leaves colours unchanged when m_tinted is switched
        // on without a colour.
        bool m_tinted = false;
        GridCell m_tintCell;
        glm::vec4 m_tint{1.0f};
    };

    // Compares component by component so one axis off reports which one.
    void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(expected.x, actual.x, tolerance);
        EXPECT_NEAR(expected.y, actual.y, tolerance);
        EXPECT_NEAR(expected.z, actual.z, tolerance);
    }
}

// Thirty drawn frames with a half fraction must leave the saved snapshot byte-identical, so
// drawing may keep only its own visual state.
TEST_F(SceneDrawerTest, DrawingChangesNothingOfTheMatch)
{
    m_driver.Start(5, MatchLength::TwoWaves, 16 | 2);
    ASSERT_TRUE(m_driver.BuyTower(TowerKind::Archer, GridCell{12, 1}));
    // 720 steps; the assert below requires ships to be in flight by then.
    for (int step = 0; step < 60 * 12; ++step)
        m_driver.Step();
    ASSERT_GT(World().ships.Count(), 0);
    std::string before;
    ASSERT_TRUE(m_driver.Game().SaveSnapshot(before));
    for (int frame = 0; frame < 30; ++frame)
        Draw(1.0f / 30.0f, 0.5f);
    std::string after;
    ASSERT_TRUE(m_driver.Game().SaveSnapshot(after));
    EXPECT_EQ(before, after);
}

TEST_F(SceneDrawerTest, ABodyIsDrawnAtTheFractionOfItsLastStep)
{
    // The ship flies +x at 600 and the bullet −z at 1500, so one 0.1 s step moves them 60 and 150.
    Ship& ship = AddShip(glm::vec3(0.0f, 300.0f, 0.0f), glm::vec3(600.0f, 0.0f, 0.0f));
    Bullet& bullet = AddBullet(glm::vec3(0.0f, 100.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1500.0f));
    Physics()->Update(0.1f, 0); // the ship moves 60, the bullet 150
    struct Case
    {
        float fraction;
        float shipX;
        float bulletZ;
    };
    // Each case traces fraction × step: at 0.25 the ship is drawn at 0 + 0.25 × 60 = 15 and the
    // bullet at 0.25 × −150 = −37.5.
    for (const Case& c : {Case{0.0f, 0.0f, 0.0f}, Case{0.25f, 15.0f, -37.5f}, Case{1.0f, 60.0f, -150.0f}})
    {
        const std::vector<RenderCommand> draws = Draw(0.0f, c.fraction);
        // Bullets are drawn before ships, and the core comes last.
        ASSERT_EQ(3u, draws.size()); // bullet, ship, core
        // The box's (1, 1, 1) corner sits on the bullet.
        EXPECT_NEAR(c.bulletZ, (draws[0].model * glm::vec4(1.0f, 1.0f, 1.0f, 1.0f)).z, 1e-3f) << c.fraction;
        EXPECT_NEAR(c.shipX, draws[1].model[3].x, 1e-3f) << c.fraction;
    }
    // Drawing between steps only changes where bodies are drawn; the physics positions stay at the
    // step's end.
    EXPECT_EQ(glm::vec3(60.0f, 300.0f, 0.0f), ship.physics.GetPosition());
    EXPECT_EQ(glm::vec3(0.0f, 100.0f, -150.0f), bullet.physics.GetPosition());
}

TEST_F(SceneDrawerTest, ShipsFaceAlongTheirFlightAndKeepTheirLastMoveAtRest)
{
    Ship& ship = AddShip(glm::vec3(100.0f, 200.0f, 300.0f), glm::vec3(3.0f, 0.0f, 0.0f));
    // The ship's local +Z is drawn as (10, 0, 0): its direction is the flight, and its length
    // comes from the model's scale, not the speed of 3.
    std::vector<RenderCommand> draws = Draw();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(1u, draws[0].meshId);
    EXPECT_EQ(glm::vec4(100.0f, 200.0f, 300.0f, 1.0f), draws[0].model[3]);
    ExpectVec(glm::vec3(10.0f, 0.0f, 0.0f), glm::vec3(draws[0].model * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f)));

    // Stopped after a move along -z: it faces that way, not a rotation made of NaNs.
    ship.physics.SetVelocity(glm::vec3(0.0f, 0.0f, -1.0f));
    // One second along −z, then a stop: with zero velocity the drawer must fall back on the
    // direction of that last move.
    Physics()->Update(1.0f, 0);
    ship.physics.SetVelocity(glm::vec3(0.0f));
    draws = Draw();
    ExpectVec(glm::vec3(0.0f, 0.0f, -10.0f), glm::vec3(draws[0].model * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f)));
}

namespace
{
    struct LookCase
    {
        int kind;
        glm::vec4 color;
        glm::vec3 size; // box extent: across, up, along the flight
    };

    // Runs the bullet-look test once per LookCase row.
    class BulletLook : public SceneDrawerTest, public ::testing::WithParamInterface<LookCase>
    {
    };
}

TEST_P(BulletLook, ABoxWithOneCornerAtTheBulletReachingAheadAlongTheFlight)
{
    const LookCase& c = GetParam();
    AddBullet(glm::vec3(200.0f, 500.0f, 0.0f), glm::vec3(1500.0f, 0.0f, 0.0f), 20.0f, c.kind);
    const std::vector<RenderCommand> draws = Draw();
    // Two draws, the bullet and the core: a bullet with velocity shows up on the very first frame.
    ASSERT_EQ(2u, draws.size()) << "drawn from its first frame";
    const RenderCommand& command = draws[0];
    EXPECT_EQ(m_driver.App().GetGraphicsEngine()->GetPrimitiveMeshId(Primitive::Cube), command.meshId);
    EXPECT_EQ(c.color, command.color);

    // The cube's (1, 1, 1) corner sits on the bullet; the opposite corner lies ahead.
    glm::vec3 corner = glm::vec3(command.model * glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
    glm::vec3 opposite = glm::vec3(command.model * glm::vec4(-1.0f, -1.0f, -1.0f, 1.0f));
    EXPECT_NEAR(0.0f, glm::length(corner - glm::vec3(200.0f, 500.0f, 0.0f)), 1e-3f);
    glm::vec3 extent = opposite - corner;
    // No abs here: the box must reach ahead along the +x flight, e.g. 20 units to x = 220 for an
    // Archer bullet; the other axes may be flipped by the rotation.
    EXPECT_NEAR(c.size.z, extent.x, 1e-3f);           // along the flight
    EXPECT_NEAR(c.size.y, std::abs(extent.y), 1e-3f); // up
    EXPECT_NEAR(c.size.x, std::abs(extent.z), 1e-3f); // across
}

// Archer bullets are long green needles (2 × 2 × 20), Canon bullets are stubby yellow blocks (6 ×
// 6 × 10), and a kind of None gives a small white cube.
INSTANTIATE_TEST_SUITE_P(Table, BulletLook,
                         ::testing::Values(LookCase{TowerKind::Archer, {0.0f, 1.0f, 0.0f, 1.0f}, {2.0f, 2.0f, 20.0f}},
                                           LookCase{TowerKind::Canon, {1.0f, 1.0f, 0.0f, 1.0f}, {6.0f, 6.0f, 10.0f}},
                                           LookCase{TowerKind::None, {1.0f, 1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}}));

TEST_F(SceneDrawerTest, ABulletAtRestIsNotDrawn)
{
    // A zero velocity gives no flight direction to orient the box, so the bullet is skipped.
    AddBullet(glm::vec3(200.0f, 500.0f, 0.0f), glm::vec3(0.0f));
    EXPECT_EQ(1u, Draw().size()); // the core only
}

TEST_F(SceneDrawerTest, AsteroidsAreDrawnWithTheMeteorModelAsTheyStand)
{
    Handle<Asteroid> asteroid = World().asteroids.Add(Physics());
    asteroid->Init(glm::vec3(10.0f, 20.0f, 30.0f), World().random);
    const std::vector<RenderCommand> draws = Draw();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(m_driver.Assets().meteorModel, draws[0].meshId);
    // The model matrix is exactly the record's transform, so the drawer adds no look of its own to
    // asteroids.
    EXPECT_EQ(ModelMatrix(asteroid->transform), draws[0].model);
}

TEST_F(SceneDrawerTest, TheGunAndTheBaseAreDrawnWithTheTintOfTheirFrameOnly)
{
    AddTower(GridCell{0, 0});
    m_tinted = true;
    m_tintCell = GridCell{0, 0};
    m_tint = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    // The gun comes first, drawn 60 up; the base follows at the cell with its up axis scaled to
    // 30.
    std::vector<RenderCommand> draws = Draw();
    ASSERT_EQ(3u, draws.size());
    EXPECT_EQ(m_driver.Assets().turretGun1Model, draws[0].meshId);
    EXPECT_EQ(m_driver.Assets().turretBaseModel, draws[1].meshId);
    EXPECT_EQ(m_tint, draws[0].color);
    EXPECT_EQ(m_tint, draws[1].color);
    EXPECT_EQ(glm::vec4(0.0f, 60.0f, 0.0f, 1.0f), draws[0].model[3]);
    EXPECT_EQ(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), draws[1].model[3]);
    EXPECT_FLOAT_EQ(30.0f, draws[1].model[1][1]);

    // Moving the tint to the neighbouring cell must return the gun to white on the next frame.
    m_tintCell = GridCell{1, 0}; // the tint is on another cell now
    draws = Draw();
    EXPECT_EQ(glm::vec4(1.0f), draws[0].color);
}

TEST_F(SceneDrawerTest, ASelectedTowerPulsesBetweenFullAndThirtyPercentByFrameTime)
{
    Tower& tower = AddTower();
    tower.selected = true;
    // The brightness over 1.2 s at two frame rates: the same curve.
    for (float dt : {0.01f, 0.004f})
    {
        // Reset restarts the pulse so both frame rates begin from the same phase.
        m_drawer.Reset();
        float lowest = 1.0f;
        float lowestAt = 0.0f;
        float t = 0.0f;
        while (t < 1.2f)
        {
            t += dt;
            // draws[0] is the gun, and its red channel carries the pulse brightness.
            const float brightness = Draw(dt)[0].color.r;
            if (brightness < lowest)
            {
                lowest = brightness;
                lowestAt = t;
            }
        }
        EXPECT_NEAR(0.3f, lowest, 0.02f) << dt;
        // Falling from 1.0 to 0.3 at 1 per second takes 0.7 s, whatever the step size.
        EXPECT_NEAR(0.7f, lowestAt, 0.02f) << dt; // 1.0 down to 0.3 at 1 per second
        // A zero frame time must not advance the pulse.
        EXPECT_EQ(Draw(0.0f)[0].color, Draw(0.0f)[0].color) << "a held frame keeps the pulse";
    }
    tower.selected = false;
    EXPECT_EQ(glm::vec4(1.0f), Draw(0.01f)[0].color);
}

TEST_F(SceneDrawerTest, TheGunTurnsMostOfTheWayTowardsItsAimWithinASecondAndHoldsWhenFrozen)
{
    Tower& tower = AddTower();
    // A tower with no aim yet keeps its barrel on +Z.
    EXPECT_NEAR(1.0f, glm::dot(Barrel(Draw(0.5f)[0]), glm::vec3(0.0f, 0.0f, 1.0f)), 1e-5f)
        << "a tower that never fired keeps its orientation";
    tower.aim = glm::vec3(1.0f, 0.0f, 0.0f);
    // 59 frames here plus one below make 60 frames of 1/60 s, one second in total.
    for (int i = 0; i < 59; ++i)
        Draw(1.0f / 60.0f);
    const glm::vec3 barrel = Barrel(Draw(1.0f / 60.0f)[0]);
    // 98.4 % of a quarter turn done: the barrel is within 1.5 degrees of +x.
    EXPECT_GT(glm::dot(barrel, tower.aim), 0.9996f);
    EXPECT_LT(glm::dot(barrel, tower.aim), 0.99999f);
    // A zero frame time leaves the barrel exactly where it was.
    EXPECT_EQ(barrel, Barrel(Draw(0.0f)[0]));
    // The turn lives in the drawer only, so the tower's transform keeps its default rotation.
    EXPECT_EQ(Transform().rotation, tower.transform.rotation) << "the record is not turned";
}

// The game layer as the screen runs it, at a display's refresh rate with the frame time
// jittering by up to half a frame either way: one ship in flight is drawn every frame where it
// is at that moment, so it advances by its speed times the frame's time (never a frame the same
// as the one before, never two steps at once), while the camera, held moving, does the same.
namespace
{
    struct RateCase
    {
        // The refresh rate of the display, and the pacer speed multiplier.
        float hertz;
        int speed;
    };

    class SmoothAtAnyRate : public ::testing::TestWithParam<RateCase>
    {
    };

    // A draw belongs to a ship when its mesh is any of the three ship models.
    bool IsShipMesh(const Resources& r, uint32_t mesh)
    {
        return mesh == r.speederAModel || mesh == r.speederBModel || mesh == r.cargoAModel;
    }
}

TEST_P(SmoothAtAnyRate, AShipInFlightAdvancesByItsSpeedTimesEachFrame)
{
    const RateCase& c = GetParam();
    // This test builds its own MatchDriver and does not use the fixture.
    MatchDriver driver;
    driver.Start(3, MatchLength::TwoWaves, 16);
    // Ships of the first wave climbing and cruising, none near the core yet.
    for (int step = 0; step < 60 * 8; ++step)
        driver.Step();
    ASSERT_GT(driver.World().ships.Count(), 0);
    Handle<Ship> ship = driver.World().ships.Get(0);
    ASSERT_TRUE(ship.IsValid());
    const int64_t id = ship->id;
    // The pacer multiplies the game's speed, so the ship's expected move per frame scales by this
    // factor.
    driver.Layer().GetPacer().SetSpeed(c.speed);
    // Holding Right keeps the camera sliding, expected at 500 units per second.
    driver.Ui().IO().KeysDown[InputKeys::Right] = true;

    // The fixed seed makes the jitter sequence the same on every run.
    std::mt19937 jitter(7);
    std::uniform_real_distribution<float> half(-0.5f, 0.5f);
    const Resources& r = driver.Assets();
    glm::vec3 lastShip(0.0f);
    glm::vec3 lastCamera(0.0f);
    int repeated = 0;
    // Runs half a second of frames, e.g. 72 at 144 Hz.
    for (int frame = 0; frame < int(c.hertz / 2.0f); ++frame)
    {
        // Frame times range from 0.5 to 1.5 frames; at 60 Hz that is about 8.3 to 25 ms.
        const float frameTime = (1.0f + half(jitter)) / c.hertz;
        driver.Frame(frameTime);
        ASSERT_TRUE(ship.IsValid() && ship->id == id) << "the ship is still in flight";
        // The ship's draw: its place among the ships in pool order.
        int rank = 0;
        for (Handle<Ship> other : driver.World().ships)
        {
            if (other.Index() == ship.Index())
                break;
            ++rank;
        }
        const RenderCommand* pDraw = nullptr;
        for (const RenderCommand& command : driver.Device().draws)
        {
            // The post-decrement matches once rank ship meshes have been passed, e.g. rank 2
            // selects the third ship mesh.
            if (IsShipMesh(r, command.meshId) && rank-- == 0)
            {
                pDraw = &command;
                break;
            }
        }
        ASSERT_NE(nullptr, pDraw) << "frame " << frame;
        const glm::vec3 drawn(pDraw->model[3]);
        // The camera's position is the translation column of the inverse view matrix.
        const glm::vec3 camera(glm::inverse(pDraw->view)[3]);
        // The first frame only records positions, since there is nothing earlier to compare
        // against.
        if (frame > 0)
        {
            const float moved = glm::length(drawn - lastShip);
            // Speed × frame time × pacer factor; e.g. at 144 Hz, ×3, with a 1/144 s frame, the
            // ship moves three times its per-second speed divided by 144.
            const float expected = glm::length(ship->physics.GetVelocity()) * frameTime * float(c.speed);
            repeated += moved == 0.0f ? 1 : 0;
            // The 15 % margin allows for the velocity changing within a frame.
            EXPECT_NEAR(expected, moved, 0.15f * expected) << "frame " << frame << " of " << frameTime << " s";
            const float slid = glm::length(camera - lastCamera);
            EXPECT_NEAR(500.0f * frameTime, slid, 0.15f * 500.0f * frameTime) << "frame " << frame;
        }
        lastShip = drawn;
        lastCamera = camera;
    }
    EXPECT_EQ(0, repeated) << "frames drawn as the one before";
}

INSTANTIATE_TEST_SUITE_P(Rates, SmoothAtAnyRate,
                         ::testing::Values(RateCase{144.0f, 1}, RateCase{75.0f, 1}, RateCase{60.0f, 1},
                                           RateCase{144.0f, 3}, RateCase{60.0f, 10}),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                             // Builds names such as "144HzAtX3".
                             return std::to_string(int(info.param.hertz)) + "HzAtX" +
                                    std::to_string(info.param.speed);
                         });
