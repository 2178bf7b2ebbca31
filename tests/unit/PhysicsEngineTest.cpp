// The physics step: its rules case by case, then the whole step compared field by field with the
// reference transcription on generated scenes.
//
// [SECTION] Step: integration, the tree and the neighbour lists
// [SECTION] Collision flags and contact rings
// [SECTION] Odd bodies, removal, queries and contract checks
// [SECTION] Identity with the reference step (tests/support/PhysicsReference), scene by scene
// [SECTION] Worker thread

#include "AssertRecorder.h"
#include "PhysicsReference.h"

#include "Engine/Physics/PhysicsEngine.h"

#include <glm/common.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Zorva;

namespace
{
    // The game's category bits.
    constexpr uint32_t BulletBit = 1;
    constexpr uint32_t ShipBit = 2;
    constexpr uint32_t CoreBit = 4;
    constexpr uint32_t PortalBit = 8;
    constexpr uint32_t AsteroidBit = 16;
    constexpr uint32_t ShipMask = BulletBit | ShipBit | CoreBit | AsteroidBit;

    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float Inf = std::numeric_limits<float>::infinity();

    struct BodySetup
    {
        glm::vec3 position{0.0f};
        float radius = 10.0f;
        uint32_t category = ShipBit;
        uint32_t mask = ShipMask;
        glm::vec3 velocity{0.0f};
    };

    // An engine and its bodies. Bodies are registered in the order added, so the last one
    // added heads the engine's list and becomes the root of the tree.
    struct Scene
    {
        PhysicsObject& Add(const BodySetup& setup)
        {
            bodies.push_back(std::make_unique<PhysicsObject>(&engine));
            PhysicsObject& body = *bodies.back();
            body.SetPosition(setup.position);
            body.SetRadius(setup.radius);
            body.SetCategory(setup.category);
            body.SetMask(setup.mask);
            body.SetVelocity(setup.velocity);
            return body;
        }

        PhysicsEngine engine; // declared first so that it outlives the bodies
        std::vector<std::unique_ptr<PhysicsObject>> bodies;
    };

    std::vector<PhysicsObject*> Neighbours(const PhysicsObject& body)
    {
        std::vector<PhysicsObject*> result;
        for (int i = 0; i < body.GetNeighbours().Count(); ++i)
            result.push_back(body.GetNeighbours().Get(i));
        return result;
    }

    // The other members of a body's ring, walked the way the game systems walk it.
    std::vector<PhysicsObject*> RingAfter(PhysicsObject& start)
    {
        std::vector<PhysicsObject*> ring;
        for (PhysicsObject* pObj = start.GetNextContact(); pObj != nullptr && pObj != &start;
             pObj = pObj->GetNextContact())
        {
            ring.push_back(pObj);
            if (ring.size() > 100000)
                break; // a broken ring must fail the test, not hang it
        }
        return ring;
    }

    std::vector<PhysicsObject*> ListOf(const PhysicsEngine& engine)
    {
        std::vector<PhysicsObject*> list;
        for (PhysicsObject* pObj = engine.GetFirst(); pObj != nullptr && list.size() <= 100000; pObj = pObj->GetNext())
            list.push_back(pObj);
        return list;
    }
}

// [SECTION] Step: integration, the tree and the neighbour lists

TEST(PhysicsEngine, EmptyEngineStepDoesNothing)
{
    PhysicsEngine engine;
    engine.Update(1.0f / 60.0f, 0);
    EXPECT_EQ(engine.GetObjectCount(), 0);
    EXPECT_EQ(engine.GetFirst(), nullptr);
    EXPECT_EQ(engine.GetRoot(), nullptr);
}

TEST(PhysicsEngine, ForceSumIsNeverCleared)
{
    Scene scene;
    PhysicsObject& body = scene.Add({});
    body.SetMass(1.0f);

    body.AddForce({1.0f, 0.0f, 0.0f});
    scene.engine.Update(1.0f, 0);
    EXPECT_FLOAT_EQ(body.GetVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(body.GetPosition().x, 1.0f);

    // The sum is now 2, so the second step adds 2, not 1.
    body.AddForce({1.0f, 0.0f, 0.0f});
    scene.engine.Update(1.0f, 0);
    EXPECT_FLOAT_EQ(body.GetVelocity().x, 3.0f);
    EXPECT_FLOAT_EQ(body.GetPosition().x, 4.0f);
}

TEST(PhysicsEngine, MassZeroBodyNeverChangesVelocity)
{
    Scene scene;
    PhysicsObject& body = scene.Add({.velocity = {2.0f, 0.0f, 0.0f}});
    body.SetMass(0.0f);
    EXPECT_EQ(body.GetInverseMass(), 0.0f);

    for (int step = 0; step < 3; ++step)
    {
        body.AddForce({1.0e6f, -1.0e6f, 5.0f});
        scene.engine.Update(0.5f, 0);
        EXPECT_EQ(body.GetVelocity(), glm::vec3(2.0f, 0.0f, 0.0f));
    }
    EXPECT_FLOAT_EQ(body.GetPosition().x, 3.0f);
}

TEST(PhysicsEngine, ReachIsManhattanMovePlusTenRadii)
{
    Scene scene;
    PhysicsObject& body = scene.Add({.position = {1.0f, 1.0f, 1.0f}, .radius = 2.0f, .velocity = {3.0f, -4.0f, 0.0f}});
    scene.engine.Update(1.0f, 0);
    EXPECT_EQ(body.GetPosition(), glm::vec3(4.0f, -3.0f, 1.0f));
    EXPECT_FLOAT_EQ(body.GetReach(), 27.0f);
}

TEST(PhysicsEngine, OneBodyIsTheRootWithItsOwnBox)
{
    struct Case
    {
        const char* name;
        uint32_t mask;
        int neighbours;
    };
    const Case cases[] = {
        {"mask includes its own category: finds itself", ShipMask, 1},
        {"mask without its own category: finds nothing", BulletBit, 0},
        {"mask zero: finds nothing", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        PhysicsObject& body = scene.Add({.position = {1.0f, 2.0f, 3.0f}, .radius = 4.0f, .mask = c.mask});
        scene.engine.Update(1.0f / 60.0f, 0);

        EXPECT_EQ(scene.engine.GetRoot(), &body);
        EXPECT_EQ(body.GetCellMin(), glm::vec3(-3.0f, -2.0f, -1.0f));
        EXPECT_EQ(body.GetCellMax(), glm::vec3(5.0f, 6.0f, 7.0f));
        ASSERT_EQ(body.GetNeighbours().Count(), c.neighbours);
        if (c.neighbours == 1)
        {
            EXPECT_EQ(body.GetNeighbours().Get(0), &body);
            EXPECT_EQ(body.GetNeighbours().m_distances[0], 0.0f);
        }
        EXPECT_EQ(body.GetCollisionFlags(), 0u); // a body never collides with itself
        EXPECT_EQ(body.GetNextContact(), nullptr);
    }
}

TEST(PhysicsEngine, EqualSplitCoordinatesGoLeft)
{
    Scene scene;
    PhysicsObject& c = scene.Add({.position = {1.0f, 0.0f, 0.0f}, .radius = 1.0f});
    PhysicsObject& b = scene.Add({.position = {-1.0f, 1.0f, 9.0f}, .radius = 1.0f});
    PhysicsObject& a = scene.Add({.position = {0.0f, 1.0f, 0.0f}, .radius = 1.0f});
    PhysicsObject& root = scene.Add({.position = {0.0f, 0.0f, 0.0f}, .radius = 1.0f});
    scene.engine.Update(0.0f, 0);

    // Box of all spheres: (-2, -1, -1) to (2, 2, 10).
    ASSERT_EQ(scene.engine.GetRoot(), &root);
    EXPECT_EQ(root.GetCellMin(), glm::vec3(-2.0f, -1.0f, -1.0f));
    EXPECT_EQ(root.GetCellMax(), glm::vec3(2.0f, 2.0f, 10.0f));

    // a.x equals root.x: left, and the left cell ends at the split on x.
    EXPECT_EQ(root.GetLeft(), &a);
    EXPECT_EQ(a.GetCellMin(), glm::vec3(-2.0f, -1.0f, -1.0f));
    EXPECT_EQ(a.GetCellMax(), glm::vec3(0.0f, 2.0f, 10.0f));

    // b goes left of the root, then b.y equals a.y on the y level: left again.
    EXPECT_EQ(a.GetLeft(), &b);
    EXPECT_EQ(a.GetRight(), nullptr);
    EXPECT_EQ(b.GetCellMax(), glm::vec3(0.0f, 1.0f, 10.0f));

    // Strictly greater goes right; the right cell starts at the split.
    EXPECT_EQ(root.GetRight(), &c);
    EXPECT_EQ(c.GetCellMin(), glm::vec3(0.0f, -1.0f, -1.0f));
    EXPECT_EQ(c.GetCellMax(), glm::vec3(2.0f, 2.0f, 10.0f));
}

TEST(PhysicsEngine, NeighbourListKeepsTenNearestAndCountsToFirstMiss)
{
    Scene scene;
    // Static bodies: reach is ten radii. The searcher's reach is 1.
    PhysicsObject& searcher = scene.Add({.radius = 0.1f, .category = CoreBit, .mask = ShipBit});
    std::vector<PhysicsObject*> onAxis(13, nullptr);
    for (int x : {12, 11, 10, 9, 8, 7, 6, 5, 3, 2, 1})
        onAxis[x] = &scene.Add({.position = {float(x), 0.0f, 0.0f}, .radius = 1.0f});
    // Manhattan 5.5 (Euclidean 3.9): sorted after x = 5, not after x = 3.
    PhysicsObject& offAxis = scene.Add({.position = {2.5f, 3.0f, 0.0f}, .radius = 1.0f});
    // Distance 4 but reach 2: its sphere misses the searcher's (4 > 2 + 1). Made the root so
    // that its cell always passes the search.
    onAxis[4] = &scene.Add({.position = {4.0f, 0.0f, 0.0f}, .radius = 0.2f});
    scene.engine.Update(0.0f, 0);
    ASSERT_EQ(scene.engine.GetRoot(), onAxis[4]);

    const QueryResult& result = searcher.GetNeighbours();
    const std::vector<PhysicsObject*> expected = {onAxis[1], onAxis[2], onAxis[3], onAxis[4], onAxis[5],
                                                  &offAxis,  onAxis[6], onAxis[7], onAxis[8], onAxis[9]};
    const std::vector<float> expectedDistances = {1, 2, 3, 4, 5, 5.5f, 6, 7, 8, 9};
    for (int i = 0; i < QueryResult::Capacity; ++i)
    {
        EXPECT_EQ(result.m_objects[i], expected[i]) << "entry " << i;
        EXPECT_FLOAT_EQ(result.m_distances[i], expectedDistances[i]) << "entry " << i;
    }
    // Counted up to the body at x = 4, the first whose reach sphere does not overlap.
    EXPECT_EQ(result.Count(), 3);
}

TEST(PhysicsEngine, CellOnTheSearchCubeFaceIsOutside)
{
    // t sits on the root's split plane x = 0, so its cell ends at x = 0. Searching from x = 20
    // with radius 10 (plus t's reach 10), the cube's face is exactly x = 0.
    struct Case
    {
        const char* name;
        float radius;
        int found;
    };
    const Case cases[] = {
        {"face touches the cell: outside (strict)", 10.0f, 0},
        {"cube reaches just into the cell", 10.001f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        PhysicsObject& t = scene.Add({.position = {0, 0, 0}, .radius = 1.0f, .category = ShipBit});
        scene.Add({.position = {0, 5, 0}, .radius = 1.0f, .category = CoreBit});
        scene.engine.Update(0.0f, 0);
        ASSERT_EQ(t.GetCellMax().x, 0.0f);

        PhysicsObject* objects[QueryResult::Capacity] = {};
        float distances[QueryResult::Capacity] = {};
        EXPECT_EQ(scene.engine.Query({20, 0, 0}, c.radius, QueryResult::Capacity, objects, distances, ShipBit), c.found);
        EXPECT_EQ(objects[0], c.found == 1 ? &t : nullptr);
    }
}

// [SECTION] Collision flags and contact rings

TEST(PhysicsEngine, BulletAndShipFlagEachOtherAndShareARing)
{
    Scene scene;
    PhysicsObject& ship = scene.Add({.position = {12.0f, 0.0f, 0.0f}, .radius = 10.0f, .category = ShipBit, .mask = ShipMask});
    PhysicsObject& bullet = scene.Add({.radius = 5.0f, .category = BulletBit, .mask = ShipBit});
    scene.engine.Update(1.0f / 60.0f, 0);

    EXPECT_EQ(ship.GetCollisionFlags(), BulletBit);
    EXPECT_EQ(bullet.GetCollisionFlags(), ShipBit);
    EXPECT_TRUE(bullet.HasCollision(ShipBit));
    EXPECT_FALSE(bullet.HasCollision(AsteroidBit | CoreBit));
    EXPECT_EQ(ship.GetNextContact(), &bullet);
    EXPECT_EQ(bullet.GetNextContact(), &ship);

    // Apart again: the next step clears flags and rings.
    bullet.SetPosition({100.0f, 0.0f, 0.0f});
    scene.engine.Update(1.0f / 60.0f, 0);
    EXPECT_EQ(ship.GetCollisionFlags(), 0u);
    EXPECT_EQ(bullet.GetCollisionFlags(), 0u);
    EXPECT_EQ(ship.GetNextContact(), nullptr);
    EXPECT_EQ(bullet.GetNextContact(), nullptr);
}

TEST(PhysicsEngine, ChainOfContactsFormsOneRingOfThree)
{
    Scene scene;
    PhysicsObject& a = scene.Add({.position = {0.0f, 0.0f, 0.0f}});
    PhysicsObject& b = scene.Add({.position = {15.0f, 0.0f, 0.0f}});
    PhysicsObject& c = scene.Add({.position = {30.0f, 0.0f, 0.0f}}); // touches b, not a
    scene.engine.Update(0.0f, 0);

    const std::vector<PhysicsObject*> fromA = RingAfter(a);
    EXPECT_EQ(std::set<PhysicsObject*>(fromA.begin(), fromA.end()), (std::set<PhysicsObject*>{&b, &c}));
    EXPECT_EQ(fromA.size(), 2u);
    EXPECT_EQ(RingAfter(c).size(), 2u);
    EXPECT_TRUE(a.HasCollision(ShipBit) && b.HasCollision(ShipBit) && c.HasCollision(ShipBit));
}

TEST(PhysicsEngine, ContactMergesTwoRings)
{
    // On the x axis, 15 apart with radius 10: a-b, b-c and c-d touch. List order a, d, b, c:
    // a links with b, d with c, and then b's contact with c merges the two rings.
    Scene scene;
    PhysicsObject& c = scene.Add({.position = {30.0f, 0.0f, 0.0f}});
    PhysicsObject& b = scene.Add({.position = {15.0f, 0.0f, 0.0f}});
    PhysicsObject& d = scene.Add({.position = {45.0f, 0.0f, 0.0f}});
    PhysicsObject& a = scene.Add({.position = {0.0f, 0.0f, 0.0f}});
    scene.engine.Update(0.0f, 0);

    // Rings a-b and d-c; then b's predecessor a leads to c, and c's predecessor d to b.
    EXPECT_EQ(a.GetNextContact(), &c);
    EXPECT_EQ(c.GetNextContact(), &d);
    EXPECT_EQ(d.GetNextContact(), &b);
    EXPECT_EQ(b.GetNextContact(), &a);
}

TEST(PhysicsEngine, MasksSharingNoBitAreNeverFlagged)
{
    struct Case
    {
        const char* name;
        BodySetup first, second;
        bool findEachOther;
    };
    const Case cases[] = {
        {"each looks for the other's category, masks disjoint",
         {.position = {0, 0, 0}, .category = BulletBit, .mask = ShipBit},
         {.position = {5, 0, 0}, .category = ShipBit, .mask = BulletBit},
         true},
        {"portal (mask 0) on a ship",
         {.position = {0, 0, 0}, .radius = 50.0f, .category = PortalBit, .mask = 0},
         {.position = {5, 0, 0}, .category = ShipBit, .mask = ShipMask},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        PhysicsObject& first = scene.Add(c.first);
        PhysicsObject& second = scene.Add(c.second);
        scene.engine.Update(0.0f, 0);

        if (c.findEachOther)
        {
            EXPECT_EQ(Neighbours(first), std::vector<PhysicsObject*>{&second});
            EXPECT_EQ(Neighbours(second), std::vector<PhysicsObject*>{&first});
        }
        EXPECT_EQ(first.GetCollisionFlags(), 0u);
        EXPECT_EQ(second.GetCollisionFlags(), 0u);
        EXPECT_EQ(first.GetNextContact(), nullptr);
        EXPECT_EQ(second.GetNextContact(), nullptr);
    }
}

// [SECTION] Odd bodies, removal, queries and contract checks

TEST(PhysicsEngine, CoincidentBodiesChainAtTheDepthLimit)
{
    Zorva::Test::AssertRecorder asserts;
    Scene scene;
    constexpr int BodyCount = 60;
    for (int i = 0; i < BodyCount; ++i)
        scene.Add({.position = {5.0f, 5.0f, 5.0f}});
    scene.engine.Update(0.0f, 0);

    // Equal coordinates always go left: a path of 51 nodes, the rest chained at the last one.
    PhysicsObject* pNode = scene.engine.GetRoot();
    for (int depth = 0; depth < PhysicsConstants::MaxKdTreeDepth; ++depth)
    {
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(pNode->GetRight(), nullptr);
        EXPECT_EQ(pNode->GetNextInCell(), nullptr);
        pNode = pNode->GetLeft();
    }
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->GetLeft(), nullptr);
    int chained = 0;
    for (PhysicsObject* pChained = pNode->GetNextInCell(); pChained != nullptr; pChained = pChained->GetNextInCell())
    {
        EXPECT_EQ(pChained->GetCellMin(), pNode->GetCellMin());
        EXPECT_EQ(pChained->GetCellMax(), pNode->GetCellMax());
        ++chained;
    }
    EXPECT_EQ(chained, BodyCount - PhysicsConstants::MaxKdTreeDepth - 1);

    // Everyone touches the first bodies found, so all share one ring.
    for (auto& body : scene.bodies)
    {
        EXPECT_EQ(body->GetNeighbours().Count(), QueryResult::Capacity);
        EXPECT_EQ(RingAfter(*body).size(), size_t(BodyCount - 1));
    }
    EXPECT_TRUE(asserts.Messages().empty());
}

TEST(PhysicsEngine, BodyWithoutFinitePositionStaysOutOfTheStep)
{
    struct Case
    {
        const char* name;
        BodySetup bad;
        bool addedLast; // heads the list, where the root is taken from
    };
    const Case cases[] = {
        {"NaN position at the list head", {.position = {NaN, 0, 0}}, true},
        {"NaN position in the middle", {.position = {0, NaN, 0}}, false},
        {"NaN velocity", {.position = {5, 0, 0}, .velocity = {0, 0, NaN}}, true},
        {"infinite position", {.position = {Inf, 0, 0}}, true},
        {"infinite velocity", {.position = {5, 0, 0}, .velocity = {-Inf, 0, 0}}, false},
        {"NaN radius", {.position = {5, 0, 0}, .radius = NaN}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        PhysicsObject& a = scene.Add({.position = {0, 0, 0}});
        PhysicsObject* pBad = c.addedLast ? nullptr : &scene.Add(c.bad);
        PhysicsObject& b = scene.Add({.position = {15, 0, 0}});
        if (c.addedLast)
            pBad = &scene.Add(c.bad);

        // Later steps too: an infinite position turns into a NaN move.
        for (int step = 0; step < 3; ++step)
        {
            scene.engine.Update(1.0f / 60.0f, 0);

            EXPECT_EQ(a.GetCollisionFlags(), ShipBit);
            EXPECT_EQ(b.GetCollisionFlags(), ShipBit);
            EXPECT_EQ(a.GetNextContact(), &b);
            EXPECT_EQ(b.GetNextContact(), &a);
            EXPECT_EQ(Neighbours(a), (std::vector<PhysicsObject*>{&a, &b}));
            EXPECT_EQ(Neighbours(b), (std::vector<PhysicsObject*>{&b, &a}));

            EXPECT_EQ(pBad->GetNeighbours().Count(), 0);
            EXPECT_EQ(pBad->GetCollisionFlags(), 0u);
            EXPECT_EQ(pBad->GetNextContact(), nullptr);
            EXPECT_EQ(pBad->GetLeft(), nullptr);
            EXPECT_EQ(pBad->GetRight(), nullptr);

            // The tree spans only a and b.
            PhysicsObject* pRoot = scene.engine.GetRoot();
            ASSERT_TRUE(pRoot == &a || pRoot == &b);
            EXPECT_EQ(pRoot->GetCellMin(), glm::vec3(-10.0f, -10.0f, -10.0f));
            EXPECT_EQ(pRoot->GetCellMax(), glm::vec3(25.0f, 10.0f, 10.0f));
            EXPECT_EQ(pRoot->GetLeft() == pBad || pRoot->GetRight() == pBad, false);
        }
    }
}

TEST(PhysicsEngine, OnlyBadBodiesLeaveNoTree)
{
    Scene scene;
    PhysicsObject& bad = scene.Add({.position = {NaN, NaN, NaN}});
    scene.engine.Update(1.0f, 0);
    EXPECT_EQ(scene.engine.GetRoot(), nullptr);
    EXPECT_EQ(bad.GetNeighbours().Count(), 0);
    PhysicsObject* objects[QueryResult::Capacity];
    float distances[QueryResult::Capacity];
    EXPECT_EQ(scene.engine.Query({0, 0, 0}, 1000.0f, QueryResult::Capacity, objects, distances, ~0u), 0);
}

TEST(PhysicsEngine, RemoveObject)
{
    struct Case
    {
        const char* name;
        int removed; // index in creation order; -1: a body of another engine
        std::vector<int> listAfter;
    };
    const Case cases[] = {
        {"head", 2, {1, 0}},
        {"middle", 1, {2, 0}},
        {"tail", 0, {2, 1}},
        {"absent", -1, {2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        for (int i = 0; i < 3; ++i)
            scene.Add({.position = {float(i) * 100.0f, 0, 0}});
        PhysicsEngine other;
        PhysicsObject stranger(&other);

        PhysicsObject* pRemoved = c.removed >= 0 ? scene.bodies[c.removed].get() : &stranger;
        scene.engine.RemoveObject(pRemoved);
        // Removing again, as its destructor will, changes nothing.
        scene.engine.RemoveObject(pRemoved);

        std::vector<PhysicsObject*> expected;
        for (int i : c.listAfter)
            expected.push_back(scene.bodies[i].get());
        EXPECT_EQ(ListOf(scene.engine), expected);
        EXPECT_EQ(scene.engine.GetObjectCount(), int(expected.size()));
        EXPECT_EQ(other.GetObjectCount(), 1);

        scene.engine.Update(1.0f, 0);
        EXPECT_EQ(scene.engine.GetRoot(), expected.front());
    }
}

TEST(PhysicsEngine, DestroyedBodyIsNotReachedBeforeTheNextStep)
{
    Scene scene;
    scene.Add({.position = {0, 0, 0}});
    scene.Add({.position = {5, 0, 0}});
    scene.engine.Update(0.0f, 0);
    ASSERT_NE(scene.engine.GetRoot(), nullptr);

    scene.bodies.pop_back(); // the root is destroyed
    PhysicsObject* objects[QueryResult::Capacity];
    float distances[QueryResult::Capacity];
    EXPECT_EQ(scene.engine.Query({0, 0, 0}, 100.0f, QueryResult::Capacity, objects, distances, ~0u), 0);

    scene.engine.Update(0.0f, 0);
    EXPECT_EQ(scene.engine.GetRoot(), scene.bodies.front().get());
    EXPECT_EQ(scene.engine.Query({0, 0, 0}, 100.0f, QueryResult::Capacity, objects, distances, ~0u), 1);
}

TEST(PhysicsEngine, QueryKeepsOnlyWantedCategoriesAndNeedsRoom)
{
    Scene scene;
    PhysicsObject& ship = scene.Add({.position = {1, 0, 0}, .category = ShipBit});
    scene.Add({.position = {0, 0, 0}, .category = BulletBit});
    scene.engine.Update(0.0f, 0);

    PhysicsObject* objects[QueryResult::Capacity] = {};
    float distances[QueryResult::Capacity] = {};
    EXPECT_EQ(scene.engine.Query({0, 0, 0}, 5.0f, QueryResult::Capacity, objects, distances, ShipBit), 1);
    EXPECT_EQ(objects[0], &ship);
    EXPECT_EQ(distances[0], 1.0f);
    EXPECT_EQ(scene.engine.Query({0, 0, 0}, 5.0f, QueryResult::Capacity, objects, distances, AsteroidBit), 0);
    EXPECT_EQ(scene.engine.Query({0, 0, 0}, 5.0f, 0, objects, distances, ~0u), 0);
}

TEST(PhysicsEngine, ContractViolationsAssertAndChangeNothing)
{
    Zorva::Test::AssertRecorder asserts;
    Scene scene;
    PhysicsObject& body = scene.Add({});
    body.SetUserData(&scene);

    scene.engine.AddObject(nullptr);
    scene.engine.RemoveObject(nullptr);
    EXPECT_EQ(scene.engine.GetObjectCount(), 1);
    EXPECT_EQ(ListOf(scene.engine), std::vector<PhysicsObject*>{&body});

    EXPECT_EQ(body.GetUserData<Scene>(), &scene);
    EXPECT_EQ(body.GetUserDataType(), Type<Scene>::Id());
    body.GetUserData<BodySetup>();
    body.GetNeighbours().Get(0);

    if (!Zorva::Test::AssertRecorder::Enabled)
        GTEST_SKIP() << "assertions are compiled out in this build";
    EXPECT_EQ(asserts.Messages(), (std::vector<std::string>{"pObj != nullptr", "pObj != nullptr",
                                                            "m_userDataType == Type<T>::Id()",
                                                            "i >= 0 && i < m_count && m_objects[i] != nullptr"}));
}

// ---------------------------------------------------------------------------------------------
// The engine against the literal transcription of the step (PhysicsReference): random scenes,
// several steps, bodies added and removed between steps. Every tree link, cell, reach, neighbour
// entry, flag and ring link must be identical.

namespace Reference = Zorva::Test::PhysicsReference;

// [SECTION] Identity with the reference step (tests/support/PhysicsReference), scene by scene

namespace
{
    struct SceneParams
    {
        const char* name;
        int bodies;
        glm::vec3 extent;
        int grid; // > 0: coordinates snapped to this many values per axis, so splits tie
        float dt;
        int steps;
        unsigned seed;
        // Share of bodies placed oddly: resting on one of two shared points (deep enough to
        // chain at the depth limit), at 1e36 on an axis, or with a non-finite position or velocity.
        float oddShare = 0.0f;
        int workerThreads = 0; // searches shared with a worker thread
        // Odd bodies go to 3e38 instead of 1e36: distances across the origin overflow to
        // infinity, so many tie there, and so do the distances to whole subtrees.
        bool overflow = false;
        // Share of bodies given a negative radius: the root cell may then miss positions, and
        // cells need not lie in their parents'.
        float negativeShare = 0.0f;
    };

    // Bitwise equality: NaN equals NaN, 0 differs from -0.
    bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    bool Same(const glm::vec3& a, const glm::vec3& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

    // The same bodies in the engine and in the transcription.
    // Three draws in a fixed order, the last component first. The order of a call's arguments is the
    // compiler's choice; the scenes were tuned on GCC's, which is this one.
    template <typename TDraw>
    glm::vec3 DrawVector(TDraw draw)
    {
        const float z = draw();
        const float y = draw();
        const float x = draw();
        return glm::vec3(x, y, z);
    }

    class Mirror
    {
    public:
        explicit Mirror(const SceneParams& params) : m_params(params), m_random(params.seed)
        {
            m_engine.SetWorkerThreads(params.workerThreads);
        }

        void AddRandomBody()
        {
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            auto coordinate = [&](float extent) {
                float u = unit(m_random);
                if (m_params.grid > 0)
                    u = std::floor(u * float(m_params.grid)) / float(m_params.grid);
                return (u - 0.5f) * extent;
            };
            auto direction = [&] {
                glm::vec3 v = DrawVector([&] { return unit(m_random) - 0.5f; });
                const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                return length > 0.0f ? v / length : glm::vec3(1.0f, 0.0f, 0.0f);
            };

            // The last component first, as DrawVector.
            const float z = coordinate(m_params.extent.z);
            const float y = coordinate(m_params.extent.y) + 0.5f * m_params.extent.y;
            const float x = coordinate(m_params.extent.x);
            const glm::vec3 position(x, y, z);
            float radius = 10.0f, mass = 10.0f;
            uint32_t category = ShipBit, mask = ShipMask;
            glm::vec3 velocity(0.0f);
            const float kind = unit(m_random);
            if (kind < 0.4f)
            {
                radius = 5.0f, mass = 1.0f, category = BulletBit, mask = ShipBit;
                velocity = direction() * 1500.0f;
            }
            else if (kind < 0.85f)
                velocity = direction() * (66.0f + 84.0f * unit(m_random));
            else if (kind < 0.9f)
                radius = 33.0f + 33.0f * unit(m_random), mass = 0.0f, category = AsteroidBit, mask = ShipBit;
            else if (kind < 0.93f)
                radius = 50.0f, mass = 0.0f, category = PortalBit, mask = 0;
            else if (kind < 0.95f)
                radius = 30.0f, mass = 0.0f, category = CoreBit, mask = ShipBit;
            else
            {
                category = 1u << (m_random() % 5);
                mask = uint32_t(m_random() % 32);
                velocity = direction() * 100.0f * unit(m_random);
            }
            if (m_params.grid > 0 && unit(m_random) < 0.7f)
                velocity = glm::vec3(0.0f); // keep the ties for later steps too
            glm::vec3 place = position;
            if (unit(m_random) < m_params.oddShare)
            {
                const int axis = int(m_random() % 3);
                switch (m_random() % 8)
                {
                case 0:
                case 1:
                case 2: // at rest on a shared point
                    place = m_random() % 4 == 0 ? glm::vec3(7.0f, 0.0f, -3.0f) : glm::vec3(0.0f, 20.0f, 0.0f);
                    velocity = glm::vec3(0.0f);
                    break;
                case 3:
                    place[axis] = (m_random() % 2 == 0 ? 1.0f : -1.0f) * (m_params.overflow ? 3e38f : 1e36f);
                    break;
                case 4:
                    place[axis] = NaN;
                    break;
                case 5:
                    place[axis] = m_random() % 2 == 0 ? Inf : -Inf;
                    break;
                case 6:
                    velocity[axis] = NaN;
                    break;
                default:
                    velocity[axis] = m_random() % 2 == 0 ? Inf : -Inf;
                    break;
                }
            }

            if (m_params.negativeShare > 0.0f && unit(m_random) < m_params.negativeShare)
                radius = -8.0f * radius;

            auto body = std::make_unique<PhysicsObject>(&m_engine);
            auto reference = std::make_unique<Reference::Body>();
            reference->id = int(m_bodies.size());
            body->SetPosition(place);
            reference->position = reference->previousPosition = place;
            body->SetVelocity(velocity);
            reference->velocity = velocity;
            body->SetRadius(radius);
            reference->radius = radius;
            body->SetMass(mass);
            reference->inverseMass = mass != 0.0f ? 1.0f / mass : 0.0f;
            body->SetCategory(category);
            reference->category = category;
            body->SetMask(mask);
            reference->mask = mask;

            m_ids[body.get()] = reference->id;
            m_world.list.insert(m_world.list.begin(), reference.get());
            m_bodies.push_back(std::move(body));
            m_references.push_back(std::move(reference));
        }

        // Between steps: steering forces on some bodies, a few removals and additions.
        void Disturb()
        {
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            for (size_t i = 0; i < m_bodies.size(); ++i)
            {
                if (m_bodies[i] == nullptr)
                    continue;
                const float roll = unit(m_random);
                if (roll < 0.1f)
                {
                    const glm::vec3 force = DrawVector([&] { return unit(m_random) * 20.0f - 10.0f; });
                    m_bodies[i]->AddForce(force);
                    m_references[i]->force += force;
                }
                else if (roll < 0.13f)
                {
                    // Unregistered but kept alive: a freed body's address could be reused by a
                    // new body, and stale entries past a list's count would then compare wrongly.
                    m_engine.RemoveObject(m_bodies[i].get());
                    m_removed.push_back(std::move(m_bodies[i]));
                    m_world.Remove(m_references[i].get());
                }
            }
            const int additions = std::max(1, m_params.bodies / 30);
            for (int i = 0; i < additions; ++i)
                AddRandomBody();
        }

        void SetWorkerThreads(int count) { m_engine.SetWorkerThreads(count); }
        int GetWorkerThreads() const { return m_engine.GetWorkerThreads(); }

        void Step()
        {
            m_engine.Update(m_params.dt, 0);
            m_world.Update(m_params.dt);
        }

        // Describes the first difference, or returns an empty string.
        std::string Compare() const
        {
            auto id = [&](const PhysicsObject* pObj) { return pObj == nullptr ? -1 : m_ids.at(pObj); };
            auto refId = [](const Reference::Body* pBody) { return pBody == nullptr ? -1 : pBody->id; };

            const std::vector<PhysicsObject*> list = ListOf(m_engine);
            if (list.size() != m_world.list.size())
                return "list length";
            for (size_t i = 0; i < list.size(); ++i)
                if (id(list[i]) != m_world.list[i]->id)
                    return "list order at " + std::to_string(i);
            if (id(m_engine.GetRoot()) != refId(m_world.root))
                return "root";

            for (const PhysicsObject* pObj : list)
            {
                const PhysicsObject& body = *pObj;
                const Reference::Body& ref = *m_references[size_t(id(pObj))];
                const std::string who = "body " + std::to_string(ref.id) + ": ";
                if (!Same(body.GetPosition(), ref.position) || !Same(body.GetVelocity(), ref.velocity) ||
                    !Same(body.GetPreviousPosition(), ref.previousPosition))
                    return who + "motion";
                if (!Same(body.GetReach(), ref.reach))
                    return who + "reach";
                if (!Same(body.GetCellMin(), ref.cellMin) || !Same(body.GetCellMax(), ref.cellMax))
                    return who + "cell";
                if (id(body.GetLeft()) != refId(ref.left) || id(body.GetRight()) != refId(ref.right) ||
                    id(body.GetNextInCell()) != refId(ref.nextInCell))
                    return who + "tree links";
                const QueryResult& neighbours = body.GetNeighbours();
                if (neighbours.Count() != ref.count)
                    return who + "neighbour count " + std::to_string(neighbours.Count()) + " vs " +
                           std::to_string(ref.count);
                // The whole arrays: entries past the count are kept and must match as well.
                for (int i = 0; i < QueryResult::Capacity; ++i)
                    if (id(neighbours.m_objects[i]) != refId(ref.objects[i]) ||
                        !Same(neighbours.m_distances[i], ref.distances[i]))
                        return who + "neighbour " + std::to_string(i);
                if (body.GetCollisionFlags() != ref.collisionFlags)
                    return who + "flags";
                if (id(body.GetNextContact()) != refId(ref.nextContact))
                    return who + "ring link";
            }
            return {};
        }

        // Searches from random points with room for 1 to 25 bodies and random masks; the whole
        // arrays are compared, so entries kept beyond the count must match too.
        std::string CompareQueries()
        {
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            for (int i = 0; i < 20; ++i)
            {
                // The last component first, as DrawVector.
                const float z = (unit(m_random) - 0.5f) * m_params.extent.z;
                const float y = unit(m_random) * m_params.extent.y;
                const glm::vec3 point((unit(m_random) - 0.5f) * m_params.extent.x, y, z);
                const float radius = 200.0f * unit(m_random);
                const int rooms[] = {1, 3, 10, 25};
                const int maxCount = rooms[m_random() % 4];
                const uint32_t mask = uint32_t(m_random() % 32);

                PhysicsObject* objects[25] = {};
                float distances[25] = {};
                Reference::Body* refObjects[25] = {};
                float refDistances[25] = {};
                const int count = m_engine.Query(point, radius, maxCount, objects, distances, mask);
                const int refCount = m_world.Query(point, radius, maxCount, refObjects, refDistances, mask);
                if (count != refCount)
                    return "query " + std::to_string(i) + ": count";
                for (int e = 0; e < maxCount; ++e)
                {
                    const int id = objects[e] == nullptr ? -1 : m_ids.at(objects[e]);
                    const int refId = refObjects[e] == nullptr ? -1 : refObjects[e]->id;
                    if (id != refId || !Same(distances[e], refDistances[e]))
                        return "query " + std::to_string(i) + ": entry " + std::to_string(e);
                }
            }
            return {};
        }

        // How much the scene exercised, so a scene that stops testing anything shows up.
        void CountFeatures(int& contacts, int& fullLists, int& chained, int& outside, int& kept) const
        {
            for (const auto& body : m_bodies)
            {
                if (body == nullptr)
                    continue;
                const QueryResult& neighbours = body->GetNeighbours();
                contacts += body->GetNextContact() != nullptr;
                fullLists += neighbours.Count() == QueryResult::Capacity;
                chained += body->GetNextInCell() != nullptr;
                const glm::vec3& p = body->GetPosition();
                outside += !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                kept += neighbours.Count() < QueryResult::Capacity && neighbours.m_objects[neighbours.Count()] != nullptr;
            }
        }

    private:
        SceneParams m_params;
        std::mt19937 m_random;
        PhysicsEngine m_engine; // outlives the bodies below
        Reference::World m_world;
        std::vector<std::unique_ptr<PhysicsObject>> m_bodies;
        std::vector<std::unique_ptr<Reference::Body>> m_references;
        std::unordered_map<const PhysicsObject*, int> m_ids;
        std::vector<std::unique_ptr<PhysicsObject>> m_removed; // never reused, see Disturb
    };

    class PhysicsEngineMatchesTranscription : public ::testing::TestWithParam<SceneParams>
    {
    };
}

TEST_P(PhysicsEngineMatchesTranscription, StepByStep)
{
    const SceneParams& params = GetParam();
    Mirror mirror(params);
    for (int i = 0; i < params.bodies; ++i)
        mirror.AddRandomBody();

    int contacts = 0, fullLists = 0, chained = 0, outside = 0, kept = 0;
    for (int step = 0; step < params.steps; ++step)
    {
        mirror.Step();
        const std::string difference = mirror.Compare();
        ASSERT_TRUE(difference.empty()) << "step " << step << ": " << difference;
        const std::string queryDifference = mirror.CompareQueries();
        ASSERT_TRUE(queryDifference.empty()) << "step " << step << ": " << queryDifference;
        mirror.CountFeatures(contacts, fullLists, chained, outside, kept);
        mirror.Disturb();
    }
    EXPECT_GT(contacts, 0);
    EXPECT_GT(fullLists, 0);
    if (params.grid == 0)
    {
        EXPECT_GT(kept, 0); // on a coarse lattice every list fills with coincident bodies
    }
    if (params.grid > 0 || params.oddShare > 0.0f)
    {
        EXPECT_GT(chained, 0);
    }
    if (params.oddShare > 0.0f)
    {
        EXPECT_GT(outside, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, PhysicsEngineMatchesTranscription,
    ::testing::Values(SceneParams{"dense", 400, {300.0f, 200.0f, 300.0f}, 0, 1.0f / 60.0f, 8, 1u},
                      SceneParams{"map", 3000, {3000.0f, 600.0f, 3000.0f}, 0, 1.0f / 60.0f, 5, 2u, 0.0f, 1},
                      SceneParams{"long frames", 500, {800.0f, 300.0f, 800.0f}, 0, 0.25f, 6, 3u},
                      SceneParams{"tied coordinates", 600, {200.0f, 100.0f, 200.0f}, 2, 1.0f / 60.0f, 6, 4u},
                      SceneParams{"lattice", 1500, {400.0f, 100.0f, 400.0f}, 3, 1.0f / 60.0f, 5, 5u, 0.0f, 3},
                      SceneParams{"odd bodies", 800, {600.0f, 200.0f, 600.0f}, 0, 1.0f / 60.0f, 6, 6u, 0.25f},
                      SceneParams{"odd bodies long frames", 800, {600.0f, 200.0f, 600.0f}, 4, 0.25f, 6, 7u, 0.2f, 1},
                      SceneParams{"overflowing distances", 800, {600.0f, 200.0f, 600.0f}, 0, 1.0f / 60.0f, 5, 8u, 0.4f, 0,
                                  true},
                      SceneParams{"overflowing distances short lists", 400, {600.0f, 200.0f, 600.0f}, 0, 1.0f / 60.0f, 8,
                                  9u, 0.6f, 0, true},
                      SceneParams{"negative radii", 600, {400.0f, 150.0f, 400.0f}, 0, 1.0f / 60.0f, 6, 11u, 0.0f, 0,
                                  false, 0.3f}),
    [](const ::testing::TestParamInfo<SceneParams>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// [SECTION] Worker thread

// Workers started, stopped and started again in other numbers between steps: every step still
// gives the transcription's results, and a restarted worker does not miss or repeat a step's share.
TEST(PhysicsEngineWorkerThread, StartsAndStopsBetweenSteps)
{
    const SceneParams params{"worker toggled", 700, {500.0f, 200.0f, 500.0f}, 0, 1.0f / 60.0f, 8, 10u, 0.1f, 1};
    Mirror mirror(params);
    for (int i = 0; i < params.bodies; ++i)
        mirror.AddRandomBody();
    // Past the cap asks for the cap.
    const int counts[] = {1, 0, 1, 3, 3, PhysicsEngine::MaxWorkerThreads + 5, 2, 0};
    static_assert(std::size(counts) == 8, "one count a step");
    for (int step = 0; step < params.steps; ++step)
    {
        mirror.SetWorkerThreads(counts[step]);
        ASSERT_EQ(mirror.GetWorkerThreads(), std::min(counts[step], PhysicsEngine::MaxWorkerThreads));
        mirror.Step();
        const std::string difference = mirror.Compare();
        ASSERT_TRUE(difference.empty()) << "step " << step << ": " << difference;
        mirror.Disturb();
    }
}
