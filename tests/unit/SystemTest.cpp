/*
 * Tests how a System walks its ArrayPool. It updates slots in index order. A record removed during
 * a pass is skipped from the next Run on. A record added during a pass is updated in that pass
 * only if it lands above the current slot. The file also checks that Type ids are stable,
 * consecutive in order of first use, and the same on every thread when first requested
 * concurrently.
 */
#include "Engine/Core/System.h"
#include "Engine/Core/Type.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace Zorva;

namespace
{
    struct Record
    {
        int value = 0;
    };

    // Logs every slot it updates; can remove or add records from its update.
    class RecordingSystem : public System<Record, 8>
    {
    public:
        using System::System;

        // Logs each visited slot index. addAt is cleared before adding, so only one record is ever
        // added. The removal acts on the slot being updated.
        void UpdateItem(float, Handle<Record>& handle) override
        {
            updated.push_back(handle.Index());
            if (handle.Index() == addAt)
            {
                addAt = -1;
                added.push_back(m_pPool->Add().Index());
            }
            if (handle.Index() == removeAt)
                m_pPool->Remove(handle);
        }

        int removeAt = -1;
        int addAt = -1;
        std::vector<int> updated;
        std::vector<int> added;
    };
}

TEST(System, EmptyPoolCallsNothing)
{
    ArrayPool<Record, 8> pool;
    RecordingSystem system(&pool);
    system.Run(0.016f);
    EXPECT_TRUE(system.updated.empty());
}

// The first Run visits 0, 1, 2 and removes 1 while on it; the second Run visits only 0 and 2.
TEST(System, RecordRemovedInAPassIsSkippedUntilTheFlush)
{
    ArrayPool<Record, 8> pool;
    for (int i = 0; i < 3; ++i)
        pool.Add();
    RecordingSystem system(&pool);
    system.removeAt = 1;
    system.Run(0.016f);
    system.Run(0.016f);
    EXPECT_EQ(system.updated, (std::vector<int>{0, 1, 2, 0, 2}));
}

// Adding while on slot 0 fills free slot 1, so this pass still reaches it: 0, 1, 2. Adding while
// on slot 2 fills slot 3, which the same pass also reaches.
TEST(System, RecordAddedInUpdateIsUpdatedThisPassOnlyAboveTheCurrentSlot)
{
    ArrayPool<Record, 8> pool;
    pool.Add();
    Handle<Record> gap = pool.Add();
    pool.Add();
    pool.Remove(gap);
    pool.FlushRemoved(); // slots 0 and 2 used, 1 free

    RecordingSystem system(&pool);
    system.addAt = 0; // lands in slot 1, above slot 0
    system.Run(0.016f);
    EXPECT_EQ(system.added, std::vector<int>{1});
    EXPECT_EQ(system.updated, (std::vector<int>{0, 1, 2}));

    system.updated.clear();
    system.addAt = 2; // lands in slot 3, above slot 2
    system.Run(0.016f);
    EXPECT_EQ(system.updated, (std::vector<int>{0, 1, 2, 3}));
}

// The new record lands in slot 0, below the current slot 1, so it first appears in the second Run.
TEST(System, RecordAddedBelowTheCurrentSlotWaitsForTheNextPass)
{
    ArrayPool<Record, 8> pool;
    Handle<Record> first = pool.Add();
    pool.Add();
    pool.Remove(first);
    pool.FlushRemoved(); // slot 0 free, slot 1 used

    RecordingSystem system(&pool);
    system.addAt = 1; // lands in slot 0
    system.Run(0.016f);
    EXPECT_EQ(system.updated, std::vector<int>{1});
    system.updated.clear();
    system.Run(0.016f);
    EXPECT_EQ(system.updated, (std::vector<int>{0, 1}));
}

namespace
{
    struct TypeA {};
    struct TypeB {};
    template <int N> struct Racer {};

    // Racer<N> types are used nowhere else, so every Id() call here is a first use and the threads
    // race to assign ids.
    template <int... Ns>
    std::vector<uint64_t> RaceFirstCalls(std::integer_sequence<int, Ns...>)
    {
        // Every thread asks for the ids of the same fresh types at once.
        constexpr int threadCount = 8;
        std::vector<std::vector<uint64_t>> seen(threadCount);
        std::vector<std::thread> threads;
        std::atomic<bool> go{false};
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&, t] {
                while (!go.load())
                    std::this_thread::yield();
                // A braced init list evaluates its elements left to right, so each thread requests
                // the 32 ids in the same order.
                seen[t] = {Type<Racer<Ns>>::Id()...};
            });
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 1; t < threadCount; ++t)
            EXPECT_EQ(seen[t], seen[0]) << "thread " << t << " saw other ids";
        return seen[0];
    }
}

TEST(TypeId, StableAndConsecutiveInOrderOfFirstUse)
{
    uint64_t a = Type<TypeA>::Id();
    uint64_t b = Type<TypeB>::Id();
    EXPECT_EQ(Type<TypeA>::Id(), a);
    EXPECT_EQ(b, a + 1);
}

// 32 distinct ids spanning exactly 31 means they are consecutive, with none skipped or duplicated.
TEST(TypeId, ConcurrentFirstCallsYieldOneDistinctIdPerType)
{
    std::vector<uint64_t> ids = RaceFirstCalls(std::make_integer_sequence<int, 32>());
    std::set<uint64_t> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    EXPECT_EQ(*distinct.rbegin() - *distinct.begin(), ids.size() - 1) << "no id may be skipped or taken twice";
}
