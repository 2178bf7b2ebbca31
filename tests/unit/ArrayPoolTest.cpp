/*
 * Exercises ArrayPool, a fixed-capacity pool of slots reached through Handles, with deferred
 * removal. Remove only marks a slot: the record stays readable and Count keeps it, but iteration
 * skips it. FlushRemoved then destroys the marked records in slot order and frees their slots for
 * Add. Tests cover slot reuse, removing and adding while the pool is iterated, destructors that
 * mark further slots during a flush, and misuse such as a full pool, invalid handles and unused
 * slots. Where assertions are on, the failed contract is also checked through AssertRecorder.
 */
#include "AssertRecorder.h"

#include "Engine/Core/ArrayPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Zorva;
using Zorva::Test::AssertRecorder;

namespace
{
    // destroyed counts destructor runs across all instances; SetUp resets it before each test.
    struct Counted
    {
        explicit Counted(int v = 0) : value(v) {}
        ~Counted() { ++destroyed; }

        int value;
        static int destroyed;
    };
    int Counted::destroyed = 0;

    // A plain record whose fields and bytes show whether reused storage is zero-filled.
    struct Plain
    {
        int a;
        float b;
        char bytes[24];
    };

    // Collects the slot indices that iteration visits, in order; marked slots are not among them.
    template <typename TPool>
    std::vector<int> VisitedIndices(TPool& pool)
    {
        std::vector<int> indices;
        for (auto handle : pool)
            indices.push_back(handle.Index());
        return indices;
    }

    class ArrayPoolTest : public ::testing::Test
    {
    protected:
        void SetUp() override { Counted::destroyed = 0; }
    };
}

TEST_F(ArrayPoolTest, NewPoolIsEmpty)
{
    ArrayPool<Counted, 4> pool;
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(pool.Capacity(), 4);
    EXPECT_TRUE(VisitedIndices(pool).empty());
}

TEST_F(ArrayPoolTest, SlotIsReusedOnlyAfterFlush)
{
    ArrayPool<Counted, 8> pool;
    EXPECT_EQ(pool.Add(1).Index(), 0);
    Handle<Counted> second = pool.Add(2);
    EXPECT_EQ(second.Index(), 1);
    EXPECT_EQ(pool.Add(3).Index(), 2);

    pool.Remove(second);
    // Slot 1 is marked but not yet freed, so Add takes the next slot, 3.
    EXPECT_EQ(pool.Add(4).Index(), 3) << "a marked slot must not be reused before the flush";

    pool.FlushRemoved();
    // After the flush, the lowest free slot, 1, is taken again.
    EXPECT_EQ(pool.Add(5).Index(), 1);
}

TEST_F(ArrayPoolTest, RemoveIsDeferredUntilFlush)
{
    ArrayPool<Counted, 4> pool;
    pool.Add(10);
    Handle<Counted> handle = pool.Add(20);
    Handle<Counted> copy = handle;

    pool.Remove(handle);
    // Remove invalidates the handle it was given, setting its index to -1, while other copies of
    // that handle still reach the record.
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.Index(), -1);
    EXPECT_EQ(pool.Count(), 2);
    // Count still holds the marked record, but iteration already skips it.
    EXPECT_EQ(VisitedIndices(pool), std::vector<int>{0});
    EXPECT_EQ(copy->value, 20) << "storage stays valid until the flush";
    EXPECT_EQ(Counted::destroyed, 0);

    pool.FlushRemoved();
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_EQ(Counted::destroyed, 1);

    pool.FlushRemoved();
    EXPECT_EQ(Counted::destroyed, 1) << "a second flush destroys nothing";
}

TEST_F(ArrayPoolTest, RemovingTwiceBeforeFlushDestroysOnce)
{
    ArrayPool<Counted, 4> pool;
    Handle<Counted> handle = pool.Add(1);
    Handle<Counted> copy = handle;
    pool.Remove(handle);
    // The copy still points at the marked slot; marking it again must not make the flush destroy
    // the record twice.
    pool.Remove(copy);
    pool.FlushRemoved();
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(pool.Count(), 0);
}

// Removing records while the pool is iterated: every other record is visited exactly once.
struct RemoveWhileIterating
{
    const char* name;
    int visitIndex;               // remove when this slot is visited
    std::vector<int> toRemove;    // slots removed at that moment
    std::vector<int> expectVisit; // visit order
};

class ArrayPoolRemoveWhileIterating : public ::testing::TestWithParam<RemoveWhileIterating>
{
};

TEST_P(ArrayPoolRemoveWhileIterating, NothingSkippedOrRepeated)
{
    // Five records in a pool of six; nothing is flushed, so Count stays 5 whatever is marked.
    const RemoveWhileIterating& c = GetParam();
    ArrayPool<Counted, 6> pool;
    std::vector<Handle<Counted>> handles;
    for (int i = 0; i < 5; ++i)
        handles.push_back(pool.Add(i));

    std::vector<int> visited;
    for (Handle<Counted> handle : pool)
    {
        visited.push_back(handle.Index());
        if (handle.Index() == c.visitIndex)
            for (int idx : c.toRemove)
            {
                Handle<Counted> victim = handles[idx];
                pool.Remove(victim);
            }
    }
    EXPECT_EQ(visited, c.expectVisit);
    EXPECT_EQ(pool.Count(), 5);
}

// In "next", slot 3 is marked while slot 2 is visited, so 3 is skipped. In "earlier", the marked
// slots were already visited. In "all", only the current slot 0 is seen.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayPoolRemoveWhileIterating,
    ::testing::Values(RemoveWhileIterating{"current", 2, {2}, {0, 1, 2, 3, 4}},
                      RemoveWhileIterating{"next", 2, {3}, {0, 1, 2, 4}},
                      RemoveWhileIterating{"earlier", 3, {0, 1}, {0, 1, 2, 3, 4}},
                      RemoveWhileIterating{"last", 0, {4}, {0, 1, 2, 3}},
                      RemoveWhileIterating{"all", 0, {0, 1, 2, 3, 4}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArrayPoolTest, RecordAddedDuringIterationIsVisitedOnlyAboveTheCurrentSlot)
{
    ArrayPool<Counted, 8> pool;
    pool.Add(0);
    Handle<Counted> freed = pool.Add(1);
    pool.Add(2);
    pool.Remove(freed);
    pool.FlushRemoved(); // slot 1 is free again

    std::vector<int> visited;
    bool added = false;
    for (Handle<Counted> handle : pool)
    {
        visited.push_back(handle.Index());
        if (handle.Index() == 2 && !added)
        {
            added = true;
            pool.Add(7); // lands in slot 1, below the current one
            pool.Add(8); // lands in slot 3, above
        }
    }
    // Slot 1 lies below the cursor, so this loop misses it; slot 3 lies ahead and is visited.
    EXPECT_EQ(visited, (std::vector<int>{0, 2, 3}));
    // A fresh iteration sees every occupied slot, including the one filled below the cursor.
    EXPECT_EQ(VisitedIndices(pool), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ArrayPoolTest, AddWithoutArgumentsZeroFillsReusedStorage)
{
    // Capacity 1 forces the second Add into the same storage that was filled with 42, 3.5 and
    // bytes of 0xAB.
    ArrayPool<Plain, 1> pool;
    Handle<Plain> handle = pool.Add();
    handle->a = 42;
    handle->b = 3.5f;
    std::memset(handle->bytes, 0xAB, sizeof(handle->bytes));
    pool.Remove(handle);
    pool.FlushRemoved();

    Handle<Plain> fresh = pool.Add();
    EXPECT_EQ(fresh->a, 0);
    EXPECT_EQ(fresh->b, 0.0f);
    for (char byte : fresh->bytes)
        EXPECT_EQ(byte, 0);
}

TEST_F(ArrayPoolTest, GetReturnsAMarkedSlotStillValid)
{
    ArrayPool<Counted, 4> pool;
    Handle<Counted> handle = pool.Add(9);
    pool.Remove(handle);
    // Get still hands out a valid handle to a marked slot, since its record lives until the flush.
    Handle<Counted> got = pool.Get(0);
    ASSERT_TRUE(got.IsValid());
    EXPECT_EQ(got->value, 9);
}

// Misuse must never touch memory outside the items nor destroy a slot that holds nothing.
// With assertions on, the failed contract is also reported by its expression.
TEST_F(ArrayPoolTest, AddingToAFullPoolReturnsAnInvalidHandle)
{
    AssertRecorder recorder;
    ArrayPool<Counted, 2> pool;
    pool.Add(1);
    pool.Add(2);
    // The third Add on a pool of 2 returns an invalid handle and leaves Count at 2.
    Handle<Counted> overflow = pool.Add(3);
    EXPECT_FALSE(overflow.IsValid());
    EXPECT_EQ(pool.Count(), 2);
    if (AssertRecorder::Enabled)
    {
        EXPECT_EQ(AssertRecorder::Messages().front(), "m_count < TCapacity");
    }
}

// A full pool in play is no fault: TryAdd reports it with an invalid handle and no assert, and a
// slot removed in this step stays taken until the flush.
TEST_F(ArrayPoolTest, TryAddOnAFullPoolWaitsForTheFlushWithoutAnAssert)
{
    AssertRecorder recorder;
    ArrayPool<Counted, 2> pool;
    Handle<Counted> first = pool.TryAdd(1);
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(pool.TryAdd(2).IsValid());
    EXPECT_FALSE(pool.TryAdd(3).IsValid());
    pool.Remove(first);
    // The marked slot still counts as taken, so the pool stays full until the flush.
    EXPECT_FALSE(pool.TryAdd(4).IsValid()) << "a marked slot must not be reused before the flush";
    pool.FlushRemoved();
    Handle<Counted> again = pool.TryAdd(5);
    ASSERT_TRUE(again.IsValid());
    EXPECT_EQ(again->value, 5);
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_TRUE(AssertRecorder::Messages().empty());
}

TEST_F(ArrayPoolTest, RemovingThroughAnInvalidHandleIsIgnored)
{
    AssertRecorder recorder;
    ArrayPool<Counted, 2> pool;
    pool.Add(1);
    // A default-constructed Handle is invalid; removing through it marks nothing.
    Handle<Counted> invalid;
    pool.Remove(invalid);
    pool.FlushRemoved();
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_EQ(Counted::destroyed, 0);
    if (AssertRecorder::Enabled)
    {
        EXPECT_EQ(AssertRecorder::Messages().front(), "ptr != nullptr");
    }
}

TEST_F(ArrayPoolTest, StaleHandleOfAFreeSlotDestroysNothing)
{
    ArrayPool<Counted, 2> pool;
    Handle<Counted> handle = pool.Add(1);
    Handle<Counted> stale = handle;
    pool.Remove(handle);
    pool.FlushRemoved();
    ASSERT_EQ(Counted::destroyed, 1);

    // The stale copy points at a slot already freed; marking it must neither destroy anything nor
    // corrupt the free slots.
    pool.Remove(stale); // the slot holds no record now
    pool.FlushRemoved();
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(pool.Add(2).Index(), 0);
}

TEST_F(ArrayPoolTest, GetOfAnUnusedSlotReturnsAnInvalidHandle)
{
    AssertRecorder recorder;
    ArrayPool<Counted, 2> pool;
    // Slot 1 is in range but unused, and slot 5 is past the capacity of 2; each is reported in
    // that order.
    EXPECT_FALSE(pool.Get(1).IsValid());
    EXPECT_FALSE(pool.Get(5).IsValid());
    if (AssertRecorder::Enabled)
    {
        EXPECT_EQ(AssertRecorder::Messages(), (std::vector<std::string>{"m_pItems[idx].used", "idx < TCapacity"}));
    }
}

// A record whose destructor logs its slot and may mark another slot of the same pool.
namespace
{
    constexpr int FlushPool = 200; // several bitmap words
    struct Chained;
    using ChainedPool = ArrayPool<Chained, FlushPool>;
    // Globals, so that destructors run inside FlushRemoved can reach the handles; the index is the
    // slot.
    std::vector<Handle<Chained>> g_chainedHandles;
    std::vector<int> g_destroyedSlots;

    struct Chained
    {
        Chained(int s, int alsoRemove) : slot(s), removeOnDestroy(alsoRemove) {}
        // The IsValid check skips targets whose handle was already cleared or invalidated. Remove
        // also invalidates the global entry it is given, so a given target is marked from here at
        // most once.
        ~Chained()
        {
            g_destroyedSlots.push_back(slot);
            if (removeOnDestroy >= 0 && pPool != nullptr && g_chainedHandles[size_t(removeOnDestroy)].IsValid())
                pPool->Remove(g_chainedHandles[size_t(removeOnDestroy)]);
        }
        int slot;
        int removeOnDestroy;
        ChainedPool* pPool = nullptr;
    };

    // removeOnDestroy.first is the slot whose destructor marks removeOnDestroy.second.
    struct FlushCase
    {
        const char* name;
        std::vector<int> marked;               // removed before the first flush, in this order
        std::pair<int, int> removeOnDestroy;   // slot -> slot its destructor removes (-1: none)
        std::vector<int> firstFlush;           // destruction order
        std::vector<int> secondFlush;
    };

    class ArrayPoolFlush : public ::testing::TestWithParam<FlushCase>
    {
    };
}

TEST_P(ArrayPoolFlush, DestroysMarkedSlotsInSlotOrder)
{
    const FlushCase& c = GetParam();
    ChainedPool pool;
    g_chainedHandles.clear();
    g_destroyedSlots.clear();
    for (int i = 0; i < FlushPool; ++i)
    {
        // Only the slot named by removeOnDestroy.first gets a target; every other record removes
        // nothing when destroyed.
        Handle<Chained> handle = pool.Add(i, c.removeOnDestroy.first == i ? c.removeOnDestroy.second : -1);
        handle->pPool = &pool;
        g_chainedHandles.push_back(handle);
    }
    // Each removal goes through a copy taken before any removal, so marking a slot twice passes
    // a live handle both times, as two holders of the same record would.
    const std::vector<Handle<Chained>> holders = g_chainedHandles;
    for (int slot : c.marked)
    {
        Handle<Chained> handle = holders[size_t(slot)];
        pool.Remove(handle);
        // Clearing the global entry keeps a destructor from marking again a slot the test already
        // marked, as in "destructor_marks_itself_again".
        g_chainedHandles[size_t(slot)] = Handle<Chained>();
    }

    pool.FlushRemoved();
    EXPECT_EQ(g_destroyedSlots, c.firstFlush);
    // For "across_words_out_of_order", 200 − 6 = 194 records remain.
    const int afterFirst = FlushPool - int(c.firstFlush.size());
    EXPECT_EQ(pool.Count(), afterFirst);

    g_destroyedSlots.clear();
    // Slots marked by destructors after the first flush passed them are destroyed only by this
    // second flush.
    pool.FlushRemoved();
    EXPECT_EQ(g_destroyedSlots, c.secondFlush);
    EXPECT_EQ(pool.Count(), afterFirst - int(c.secondFlush.size()));

    // Every freed slot is free again, every other record still visited.
    std::vector<int> expected;
    for (int i = 0; i < FlushPool; ++i)
        if (std::find(c.firstFlush.begin(), c.firstFlush.end(), i) == c.firstFlush.end() &&
            std::find(c.secondFlush.begin(), c.secondFlush.end(), i) == c.secondFlush.end())
            expected.push_back(i);
    EXPECT_EQ(VisitedIndices(pool), expected);
}

// A destructor that marks a later slot has it destroyed in the same flush: 3 marks 40 and both go.
// Marking an earlier slot waits: 40 marks 3, and 3 goes only in the second flush. Slot 7 marked
// twice is destroyed once.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayPoolFlush,
    ::testing::Values(FlushCase{"nothing", {}, {-1, -1}, {}, {}},
                      FlushCase{"across_words_out_of_order", {130, 5, 199, 63, 64, 0}, {-1, -1}, {0, 5, 63, 64, 130, 199}, {}},
                      FlushCase{"marked_twice", {7, 7, 150}, {-1, -1}, {7, 150}, {}},
                      FlushCase{"destructor_marks_later_slot_same_word", {3}, {3, 40}, {3, 40}, {}},
                      FlushCase{"destructor_marks_later_word", {3}, {3, 170}, {3, 170}, {}},
                      FlushCase{"destructor_marks_earlier_slot_same_word", {40}, {40, 3}, {40}, {3}},
                      FlushCase{"destructor_marks_earlier_word", {170}, {170, 3}, {170}, {3}},
                      FlushCase{"destructor_marks_itself_again", {9}, {9, 9}, {9}, {}}),
    [](const ::testing::TestParamInfo<FlushCase>& info) { return std::string(info.param.name); });
