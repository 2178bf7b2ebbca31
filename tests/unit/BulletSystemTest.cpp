// Bullets: following the body, expiry, removal on a hit, and their stretched-box look.

#include "SystemFixture.h"

#include "Zorvigil/Systems/BulletSystem.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    class BulletSystemTest : public Test::SystemFixture
    {
    protected:
        BulletSystemTest() : m_bullets(Context()) {}

        std::vector<RenderCommand> Draw()
        {
            m_bullets.Run(0.0f, 1);
            m_driver.App().GetGraphicsEngine()->Render();
            return m_driver.Device().draws;
        }

        BulletSystem m_bullets;
    };
}

TEST_F(BulletSystemTest, ABulletExpiresInTheUpdateThatUsesUpItsSecond)
{
    AddBullet(glm::vec3(0.0f, 500.0f, 0.0f), glm::vec3(0.0f));
    for (int update = 1; update <= 3; ++update)
    {
        m_bullets.Run(0.25f, 0);
        EXPECT_EQ(1, ValidBullets()) << "update " << update;
    }
    m_bullets.Run(0.25f, 0); // lifetime 0 is expired
    EXPECT_EQ(0, ValidBullets());
    World().FlushRemoved();
    EXPECT_EQ(0, World().bullets.Count());
}

TEST_F(BulletSystemTest, ABulletTouchingAShipIsRemovedAtOnce)
{
    Bullet& bullet = AddBullet(glm::vec3(0.0f, 500.0f, 0.0f), glm::vec3(0.0f));
    Handle<Ship> ship = World().ships.Add(Physics());
    ship->Init(glm::vec3(1500.0f, -15.0f, 0.0f), 1, ShipKind::Normal, 1, World().random);
    ship->physics.SetPosition(glm::vec3(10.0f, 500.0f, 0.0f));
    ship->physics.SetVelocity(glm::vec3(0.0f));
    AddBullet(glm::vec3(100.0f, 500.0f, 0.0f), glm::vec3(0.0f)); // touches nothing
    Physics()->Update(0.0f, 0);
    m_bullets.Run(0.01f, 0);
    EXPECT_EQ(1, ValidBullets());
    // Removal is deferred: the body is still in the ship's contact ring this frame.
    EXPECT_EQ(&bullet.physics, ship->physics.GetNextContact());
}

TEST_F(BulletSystemTest, TheTransformFollowsTheBody)
{
    Bullet& bullet = AddBullet(glm::vec3(0.0f, 500.0f, 0.0f), glm::vec3(1500.0f, 0.0f, 0.0f));
    Physics()->Update(0.1f, 0);
    m_bullets.Run(0.1f, 0);
    EXPECT_NEAR(150.0f, bullet.transform.position.x, 1e-3f);
}

TEST_F(BulletSystemTest, ANewBulletIsDrawnFromItsSecondFrameAlongItsFlight)
{
    Bullet& bullet = AddBullet(glm::vec3(100.0f, 500.0f, 0.0f), glm::vec3(1500.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Draw().empty());
    EXPECT_EQ(glm::vec3(100.0f, 500.0f, 0.0f), bullet.lastDrawnPosition);

    bullet.transform.position = glm::vec3(125.0f, 500.0f, 0.0f);
    std::vector<RenderCommand> draws = Draw();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(m_driver.App().GetGraphicsEngine()->GetPrimitiveMeshId(Primitive::Cube), draws[0].meshId);
    EXPECT_EQ(glm::vec3(125.0f, 500.0f, 0.0f), bullet.lastDrawnPosition);

    // Not moved since the last draw: nothing drawn.
    EXPECT_TRUE(Draw().empty());
}

namespace
{
    struct LookCase
    {
        int kind;
        glm::vec4 color;
        glm::vec3 size; // box extent: across, up, along the flight
    };

    class BulletLook : public ::testing::TestWithParam<LookCase>
    {
    };
}

TEST_P(BulletLook, ABoxWithOneCornerAtTheBulletReachingAheadAlongTheFlight)
{
    const LookCase& c = GetParam();
    MatchDriver driver;
    BulletSystem bullets(driver.Context());
    Handle<Bullet> bullet = driver.World().bullets.Add(driver.App().GetPhysicsEngine());
    bullet->Init(glm::vec3(100.0f, 500.0f, 0.0f), glm::vec3(0.0f), 20.0f, c.kind);
    bullets.Run(0.0f, 1);
    bullet->transform.position = glm::vec3(200.0f, 500.0f, 0.0f); // flying along +x
    bullets.Run(0.0f, 1);
    driver.App().GetGraphicsEngine()->Render();
    ASSERT_EQ(1u, driver.Device().draws.size());
    const RenderCommand& command = driver.Device().draws[0];
    EXPECT_EQ(c.color, command.color);

    // The cube's (1, 1, 1) corner sits on the bullet; the opposite corner lies ahead.
    glm::vec3 corner = glm::vec3(command.model * glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
    glm::vec3 opposite = glm::vec3(command.model * glm::vec4(-1.0f, -1.0f, -1.0f, 1.0f));
    EXPECT_NEAR(0.0f, glm::length(corner - glm::vec3(200.0f, 500.0f, 0.0f)), 1e-3f);
    glm::vec3 extent = opposite - corner;
    EXPECT_NEAR(c.size.z, extent.x, 1e-3f);             // along the flight
    EXPECT_NEAR(c.size.y, std::abs(extent.y), 1e-3f);   // up
    EXPECT_NEAR(c.size.x, std::abs(extent.z), 1e-3f);   // across
}

INSTANTIATE_TEST_SUITE_P(Table, BulletLook,
                         ::testing::Values(LookCase{TowerKind::Archer, {0.0f, 1.0f, 0.0f, 1.0f}, {2.0f, 2.0f, 20.0f}},
                                           LookCase{TowerKind::Canon, {1.0f, 1.0f, 0.0f, 1.0f}, {6.0f, 6.0f, 10.0f}},
                                           LookCase{TowerKind::None, {1.0f, 1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}}));
