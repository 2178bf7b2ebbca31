// A full-load match frame (flush, physics step, game update, render into the recording device
// and the headless interface) makes no heap allocation once the game has seen such a frame.
// This executable replaces the global allocation functions to count every allocation.

#include "CountingAllocator.h"
#include "FullLoad.h"

#include <gtest/gtest.h>

#include <cstdlib>


using Zorva::Test::FullLoad;

TEST(FrameAllocation, CounterSeesAllocations)
{
    // The count must move when something allocates, or the test below proves nothing.
    const long long before = Zorva::Test::g_allocationCount.load();
    auto* p = new std::vector<int>(100);
    delete p;
    EXPECT_EQ(Zorva::Test::g_allocationCount.load() - before, 2);
}

TEST(FrameAllocation, FullLoadFrameAllocatesNothing)
{
    std::srand(1);
    FullLoad load;
    double step = 0.0, render = 0.0;
    // The first frames may still grow storage to the busiest frame so far.
    for (int frame = 0; frame < 2; ++frame)
    {
        load.Frame(step, render);
        load.TopUp();
    }
    ASSERT_EQ(load.World().ships.Count(), FullLoad::Ships);
    ASSERT_EQ(load.World().bullets.Count(), FullLoad::Bullets);

    for (int frame = 0; frame < 3; ++frame)
    {
        const long long before = Zorva::Test::g_allocationCount.load();
        load.Frame(step, render);
        EXPECT_EQ(Zorva::Test::g_allocationCount.load() - before, 0) << "frame " << frame;
        load.TopUp();
    }
}
