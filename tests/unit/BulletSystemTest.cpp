// Bullets: following the body, expiry, removal on a hit.

#include "SystemFixture.h"

#include "Zorvigil/Systems/BulletSystem.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    // The base fixture is constructed before m_bullets, so Context() is ready when the
    // BulletSystem is built.
    class BulletSystemTest : public Test::SystemFixture
    {
    protected:
        BulletSystemTest() : m_bullets(Context()) {}

        BulletSystem m_bullets;
    };
}

// Four updates of 0.25 s use up one second: the bullet stays valid after three of them, and the
// pool only drops it at FlushRemoved.
TEST_F(BulletSystemTest, ABulletExpiresInTheUpdateThatUsesUpItsSecond)
{
    AddBullet(glm::vec3(0.0f, 500.0f, 0.0f), glm::vec3(0.0f));
    for (int update = 1; update <= 3; ++update)
    {
        m_bullets.Run(0.25f);
        EXPECT_EQ(1, ValidBullets()) << "update " << update;
    }
    m_bullets.Run(0.25f); // lifetime 0 is expired
    EXPECT_EQ(0, ValidBullets());
    World().FlushRemoved();
    EXPECT_EQ(0, World().bullets.Count());
}

TEST_F(BulletSystemTest, ABulletTouchingAShipIsRemovedAtOnce)
{
    Bullet& bullet = AddBullet(glm::vec3(0.0f, 500.0f, 0.0f), glm::vec3(0.0f));
    Handle<Ship> ship = World().ships.Add(Physics());
    ship->Init(glm::vec3(1500.0f, -15.0f, 0.0f), 1, ShipKind::Normal, 1, World().random);
    // The body is moved 10 units from the first bullet, and its velocity is zeroed so it stays
    // there.
    ship->physics.SetPosition(glm::vec3(10.0f, 500.0f, 0.0f));
    ship->physics.SetVelocity(glm::vec3(0.0f));
    AddBullet(glm::vec3(100.0f, 500.0f, 0.0f), glm::vec3(0.0f)); // touches nothing
    // A zero-length physics step finds the contacts without moving any body.
    Physics()->Update(0.0f, 0);
    m_bullets.Run(0.01f);
    // Only the bullet at x 100, which touches nothing, is still valid.
    EXPECT_EQ(1, ValidBullets());
    // Removal is deferred: the body is still in the ship's contact ring this frame.
    EXPECT_EQ(&bullet.physics, ship->physics.GetNextContact());
}

TEST_F(BulletSystemTest, TheTransformFollowsTheBody)
{
    Bullet& bullet = AddBullet(glm::vec3(0.0f, 500.0f, 0.0f), glm::vec3(1500.0f, 0.0f, 0.0f));
    // A speed of 1500 over 0.1 s moves the body 150 in x, and Run must copy that into the
    // transform.
    Physics()->Update(0.1f, 0);
    m_bullets.Run(0.1f);
    EXPECT_NEAR(150.0f, bullet.transform.position.x, 1e-3f);
}
