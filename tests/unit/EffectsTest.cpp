// The effect pool: bounded (the oldest effect makes way), allocation-free once built, blind to
// the match's random generator; and a match's hits, kills, core hits and shots reach it.

#include "MatchDriver.h"

#include "Zorvigil/Scene/Effects.h"
#include "Zorvigil/Entities/MatchEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

using namespace Zorva;
using Zorva::Test::MatchDriver;

// Every allocation of this test program is counted, so a stretch of code can be shown to make none.
namespace
{
    std::atomic<long> s_allocations{0};
}

void* operator new(std::size_t size)
{
    ++s_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace
{
    constexpr float Dt = 1.0f / 60.0f;

    // Effects born at x = serial, so which ones are alive shows which were kept.
    glm::vec3 Mark(int serial) { return glm::vec3(static_cast<float>(serial), 0.0f, 0.0f); }
}

TEST(EffectPool, AtCapacityTheOldestMakeWayWithoutAllocating)
{
    static EffectPool pool; // large: kept off the stack
    pool.Clear();
    const int extra = 100;
    const long before = s_allocations.load();
    for (int i = 0; i < EffectPool::Capacity + extra; ++i)
        pool.Emit(Mark(i), glm::vec3(0.0f), glm::vec4(1.0f), 1.0f, 10.0f);
    pool.Update(Dt);
    EXPECT_EQ(s_allocations.load(), before) << "no allocation while emitting and updating";

    EXPECT_EQ(pool.LiveCount(), EffectPool::Capacity);
    std::vector<bool> alive(EffectPool::Capacity + extra, false);
    for (int i = 0; i < EffectPool::Capacity; ++i)
        alive[static_cast<int>(pool.At(i).position.x)] = true;
    for (int i = 0; i < extra; ++i)
        EXPECT_FALSE(alive[i]) << "the oldest, number " << i << ", was replaced";
    for (int i = extra; i < EffectPool::Capacity + extra; ++i)
        EXPECT_TRUE(alive[i]) << "number " << i << " is kept";
}

TEST(EffectPool, ExpiredEffectsFreeTheirSlotsForNewOnesBeforeAnyLiveOneIsReplaced)
{
    static EffectPool pool;
    pool.Clear();
    for (int i = 0; i < EffectPool::Capacity; ++i)
        pool.Emit(Mark(i), glm::vec3(0.0f), glm::vec4(1.0f), 1.0f, i % 2 == 0 ? 0.05f : 10.0f);
    pool.Update(0.1f); // the even ones expire
    EXPECT_EQ(pool.LiveCount(), EffectPool::Capacity / 2);
    for (int i = 0; i < EffectPool::Capacity / 2; ++i)
        pool.Emit(Mark(EffectPool::Capacity + i), glm::vec3(0.0f), glm::vec4(1.0f), 1.0f, 10.0f);
    EXPECT_EQ(pool.LiveCount(), EffectPool::Capacity);
    int oddKept = 0;
    for (int i = 0; i < EffectPool::Capacity; ++i)
    {
        const int serial = static_cast<int>(pool.At(i).position.x);
        oddKept += serial < EffectPool::Capacity && serial % 2 == 1 ? 1 : 0;
    }
    EXPECT_EQ(oddKept, EffectPool::Capacity / 2) << "no live effect was replaced while slots were free";
    pool.Update(20.0f);
    EXPECT_EQ(pool.LiveCount(), 0);
}

TEST(MatchEvents, AFullRingKeepsTheNewest)
{
    static MatchEvents events;
    events.Clear();
    for (int i = 0; i < MatchEvents::Capacity + 7; ++i)
        events.Record(MatchEvent::ShipHit, Mark(i));
    ASSERT_EQ(events.count, MatchEvents::Capacity);
    EXPECT_EQ(events[0].position, Mark(7));
    EXPECT_EQ(events[MatchEvents::Capacity - 1].position, Mark(MatchEvents::Capacity + 6));
}

// Effects draw from their own generator and leave every shared one alone (the match's own
// generator lives in its world, which the pool never sees).
TEST(EffectPool, NeverDrawsFromTheMatchsRandomGenerator)
{
    static EffectPool pool;
    pool.Clear();
    std::srand(99);
    const int expected = std::rand();
    std::srand(99);
    for (int kind : {MatchEvent::ShipHit, MatchEvent::ShipDestroyed, MatchEvent::CoreHit, MatchEvent::TowerFired})
    {
        MatchEvent event;
        event.kind = kind;
        event.size = 10.0f;
        pool.Spawn(event);
    }
    pool.Update(Dt);
    EXPECT_GT(pool.LiveCount(), 0);
    EXPECT_EQ(std::rand(), expected);
}

// A tower on the ships' path: its shots, the hits and the kills all turn into effects, and a
// ship reaching the core does too.
TEST(MatchEffects, ShotsHitsKillsAndCoreHitsShowAsEffects)
{
    MatchDriver driver;
    driver.Start(4, MatchLength::TwoWaves, 16);
    GameWorld& world = driver.World();
    ASSERT_TRUE(driver.BuyTower(TowerKind::Archer, GridCell{2, 0}));
    const EffectPool& effects = driver.Layer().GetVisuals().effects;

    int mostAlive = 0;
    const float killedCoins = world.totalCoins;
    ASSERT_TRUE(driver.StepUntil(
        [&] {
            mostAlive = std::max(mostAlive, effects.LiveCount());
            return world.totalCoins > killedCoins;
        }, 60.0f));
    EXPECT_GT(mostAlive, 0) << "shots and hits before the first kill";
    driver.Step(); // the kill's frame is drawn
    // A kill throws a flash and debris; many effects are alive at once.
    EXPECT_GE(effects.LiveCount(), 11);
    EXPECT_EQ(world.events.count, 0) << "read once per frame, then cleared";

    // Nothing else can stop the ships: wait for a core hit and look for its ring.
    Handle<Tower> tower = world.towers.Get(0);
    world.towers.Remove(tower);
    const int lives = world.lives;
    ASSERT_TRUE(driver.StepUntil([&] { return world.lives < lives; }, 120.0f));
    driver.Step();
    bool ring = false;
    for (int i = 0; i < EffectPool::Capacity; ++i)
        ring = ring || (effects.At(i).lifetime > 0.0f && effects.At(i).ring);
    EXPECT_TRUE(ring);
}

// The pool picks the same slot as a plain scan would: the first free one from just after the
// last pick, else the one with the oldest serial. Checked against that scan over a long run of
// emits and updates that keeps the pool sometimes full, sometimes half empty.
TEST(EffectPool, PicksTheSlotsOfAPlainScan)
{
    static EffectPool pool;
    pool.Clear();
    struct Slot
    {
        float lifetime = 0.0f, age = 0.0f;
        unsigned serial = 0;
    };
    static Slot model[EffectPool::Capacity];
    for (Slot& slot : model)
        slot = {};
    int cursor = 0;
    unsigned serial = 0;
    unsigned state = 12345u;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int round = 0; round < 400; ++round)
    {
        const int emits = int(next() >> 24) % 60;
        for (int e = 0; e < emits; ++e)
        {
            // Long lives first (the pool fills up), then short ones (it drains); some are already
            // spent and leave their slot free.
            const float lifetime = float(int(next() >> 28) - 1) * (round < 200 ? 0.2f : 0.05f);
            int slot = -1;
            for (int n = 0; n < EffectPool::Capacity && slot < 0; ++n)
                if (model[(cursor + n) % EffectPool::Capacity].lifetime <= 0.0f)
                    slot = (cursor + n) % EffectPool::Capacity;
            if (slot < 0)
            {
                slot = 0;
                for (int i = 1; i < EffectPool::Capacity; ++i)
                    if (model[i].serial - model[slot].serial > 0x80000000u)
                        slot = i;
            }
            cursor = (slot + 1) % EffectPool::Capacity;
            model[slot] = {lifetime, 0.0f, serial++};

            const Particle& p = pool.Emit(glm::vec3(float(slot), 0.0f, 0.0f), glm::vec3(0.0f), glm::vec4(1.0f), 1.0f,
                                          lifetime);
            ASSERT_EQ(&p, &pool.At(slot)) << "round " << round << ", emit " << e;
        }
        if (round % 3 != 0)
            continue;
        pool.Update(0.05f);
        for (Slot& slot : model)
        {
            if (slot.lifetime <= 0.0f)
                continue;
            slot.age += 0.05f;
            if (slot.age >= slot.lifetime)
                slot.lifetime = 0.0f;
        }
    }
    int live = 0;
    for (const Slot& slot : model)
        live += slot.lifetime > 0.0f;
    EXPECT_EQ(pool.LiveCount(), live);
}
