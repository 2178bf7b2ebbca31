// One whole simulated frame at full load, headless: the frame's input and camera, one match
// step (the pools' flush, the physics step, the systems) and the layer's render (scene into the graphics engine and a recording device,
// heads-up windows into a headless user-interface frame). Full load is 5 000 ships, 10 000
// bullets, 1 000 towers and 32 asteroids; after each timed frame the losses (kills, core
// hits, expired bullets) are topped up outside the timing, so every frame runs at full load.
//
// Counters: step_ms and render_ms give the mean CPU milliseconds of each phase
// (thread CPU time, so they hold on a machine shared with other work).

#include "CountingAllocator.h"
#include "FullLoad.h"
#include "MatchDriver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Zorva;
using Zorva::Test::FullLoad;
using Zorva::Test::MatchDriver;

// Every heap allocation of the program is counted, to report allocations per frame.

namespace
{
    constexpr float Dt = 1.0f / 60.0f;

    void BM_FullLoadFrame(benchmark::State& state)
    {
        std::srand(1);
        FullLoad load;
        // Arg 1: the physics searches shared with a worker thread, as the game runs them on a
        // machine with more than one core (read the wall time then).
        load.Driver().App().GetPhysicsEngine()->SetWorkerThreads(int(state.range(0)));
        double step = 0.0;
        double render = 0.0;
        long long allocations = 0;
        for (auto _ : state)
        {
            const long long before = Zorva::Test::g_allocationCount.load(std::memory_order_relaxed);
            load.Frame(step, render);
            allocations += Zorva::Test::g_allocationCount.load(std::memory_order_relaxed) - before;
            state.PauseTiming();
            load.TopUp();
            state.ResumeTiming();
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["step_ms"] = step / n;
        state.counters["render_ms"] = render / n;
        state.counters["allocs"] = static_cast<double>(allocations) / n;
        state.counters["ships"] = load.World().ships.Count();
        state.counters["bullets"] = load.World().bullets.Count();
    }
    BENCHMARK(BM_FullLoadFrame)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(5.0);
    BENCHMARK(BM_FullLoadFrame)->Name("BM_FullLoadFrameTwoCores")->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
    // Two frames only, for counting instructions under callgrind (scripts/callgrind-frame.sh).
    BENCHMARK(BM_FullLoadFrame)->Name("BM_FullLoadFrameTwice")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

    // A real match frame for comparison: the fixed-seed two-portal match of the tests, forty
    // seconds in (the first wave in flight, a handful of towers).
    void BM_EarlyMatchFrame(benchmark::State& state)
    {
        MatchDriver driver;
        driver.Start(2024, MatchLength::Endless, 16 | 2);
        driver.BuyTower(TowerKind::Archer, GridCell{12, 1});
        driver.BuyTower(TowerKind::Canon, GridCell{1, -12});
        for (int frame = 0; frame < 60 * 15; ++frame)
            driver.Step();
        for (auto _ : state)
            driver.Step();
        state.counters["ships"] = driver.World().ships.Count();
    }
    BENCHMARK(BM_EarlyMatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
}

BENCHMARK_MAIN();
