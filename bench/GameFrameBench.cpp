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

#include "Zorvigil/Entities/MapGrid.h"
#include "Zorvigil/Match/SavedMatch.h"

#include "Engine/Core/FileWrite.h"
#include "Engine/NullAudioEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <thread>
#include <vector>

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
        // The game's queues grow to the busiest frame so far in the first frames; after them a
        // frame allocates nothing (FrameAllocationTest), and the counter shows the steady state.
        for (int frame = 0; frame < 2; ++frame)
        {
            load.Frame(step, render);
            load.TopUp();
        }
        step = 0.0;
        render = 0.0;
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

    // A real late match: endless on all eight portals, 20 towers at level 3 on the cells nearest
    // the core, started at wave W with lives that never run out, for 70 s of match time (the
    // wave's 5 s wait, its release of W x 50 ships and their flight). A x10 frame is ten 1/60 s
    // match steps and one render, as the game runs fast-forward; it holds x10 while its p99 stays
    // within 16.7 ms. One core: the thread's CPU time; more (arg 2: worker threads) the wall time.
    //
    // Counters: step (one x1 step) and frame (one x10 frame) p50 and p99 in ms, ships and
    // bullets at peak, the speed held, min(10, 10 x 16.7 / frame p99), and heap allocations per
    // frame after the first second.
    constexpr int LateTowers = 20;
    constexpr int LateFrames = 70 * 6;

    // Not inlined, so that callgrind can count the steps alone.
    __attribute__((noinline)) void LateStep(MatchDriver& driver)
    {
        driver.World().lives = 1000000;
        driver.Layer().Step();
    }

    double Percentile(std::vector<double> v, double q)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    }

    // False when the towers did not all reach level 3.
    bool StartLateWaves(MatchDriver& driver, int wave)
    {
        driver.Start(1, MatchLength::Endless, 255);
        driver.World().coins = 1.0e9f;
        int placed = 0;
        for (int ring = 2; placed < LateTowers; ++ring)
            for (int x = -ring; x <= ring && placed < LateTowers; ++x)
                for (int y = -ring; y <= ring && placed < LateTowers; ++y)
                {
                    const GridCell cell{x, y};
                    if (std::max(std::abs(x), std::abs(y)) != ring || !IsCellBuildable(driver.World(), cell))
                        continue;
                    driver.BuyTower(placed % 2 == 0 ? TowerKind::Archer : TowerKind::Canon, cell);
                    driver.UpgradeTower(cell);
                    driver.UpgradeTower(cell);
                    ++placed;
                }
        driver.World().coins = 0.0f;
        // The next wave to start is W.
        driver.World().wave = wave - 1;
        int levelThree = 0;
        for (Handle<Tower> tower : driver.World().towers)
            levelThree += tower->level == 3;
        return levelThree == LateTowers;
    }

    void BM_LateWaves(benchmark::State& state)
    {
        const int wave = int(state.range(0));
        const int workers = int(state.range(1));
        MatchDriver driver;
        driver.App().GetPhysicsEngine()->SetWorkerThreads(workers);
        // The recording device keeps a frame's draws; the game's own device keeps none.
        driver.Device().draws.reserve(1 << 14);
        std::vector<double> steps, frames;
        steps.reserve(LateFrames * 10);
        frames.reserve(LateFrames);
        int shipsPeak = 0, bulletsPeak = 0;
        long long allocations = 0;
        auto now = [workers] {
            return workers == 0 ? Zorva::Test::CpuMs()
                                : std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count();
        };
        for (auto _ : state)
        {
            if (!StartLateWaves(driver, wave))
            {
                state.SkipWithError("the towers did not all reach level 3");
                break;
            }
            for (int frame = 0; frame < LateFrames; ++frame)
            {
                driver.World().lives = 1000000;
                const long long allocated = Zorva::Test::g_allocationCount.load(std::memory_order_relaxed);
                const double start = now();
                driver.Ui().BeginFrame(Dt);
                driver.Layer().UpdateFrame(Dt);
                for (int s = 0; s < 10; ++s)
                {
                    const double t = now();
                    driver.Layer().Step();
                    steps.push_back(now() - t);
                }
                driver.Layer().Render(Dt);
                driver.App().GetGraphicsEngine()->Render();
                driver.Ui().EndFrame();
                frames.push_back(now() - start);
                if (frame >= 6)
                    allocations += Zorva::Test::g_allocationCount.load(std::memory_order_relaxed) - allocated;
                driver.Audio().played.clear();
                shipsPeak = std::max(shipsPeak, driver.World().ships.Count());
                bulletsPeak = std::max(bulletsPeak, driver.World().bullets.Count());
            }
        }
        if (frames.size() <= 6)
            return;
        const double frameP99 = Percentile(frames, 0.99);
        state.counters["step_p50"] = Percentile(steps, 0.5);
        state.counters["step_p99"] = Percentile(steps, 0.99);
        state.counters["frame_p50"] = Percentile(frames, 0.5);
        state.counters["frame_p99"] = frameP99;
        state.counters["ships"] = shipsPeak;
        state.counters["bullets"] = bulletsPeak;
        state.counters["speed"] = std::min(10.0, 10.0 * 16.7 / frameP99);
        state.counters["allocs"] = double(allocations) / double(frames.size() - 6);
    }
    // Workers as the game turns them on: every core but one.
    const int LateWorkers = int(std::max(1u, std::thread::hardware_concurrency()) - 1);
    BENCHMARK(BM_LateWaves)
        ->ArgsProduct({{10, 20, 40}, {0, LateWorkers > 0 ? LateWorkers : 1}})
        ->ArgNames({"wave", "workers"})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    // Two x10 frames of wave 20 at its peak, for counting instructions under callgrind.
    void BM_LateWaveFrames(benchmark::State& state)
    {
        MatchDriver driver;
        // Skipped, the loop below does not run.
        if (!StartLateWaves(driver, 20))
            state.SkipWithError("the towers did not all reach level 3");
        for (int step = 0; step < 60 * 30; ++step)
        {
            driver.World().lives = 1000000;
            driver.Layer().Step();
        }
        for (auto _ : state)
        {
            driver.Ui().BeginFrame(Dt);
            driver.Layer().UpdateFrame(Dt);
            for (int s = 0; s < 10; ++s)
                LateStep(driver);
            driver.Layer().Render(Dt);
            driver.App().GetGraphicsEngine()->Render();
            driver.Ui().EndFrame();
        }
        state.counters["ships"] = driver.World().ships.Count();
        state.counters["bullets"] = driver.World().bullets.Count();
    }
    BENCHMARK(BM_LateWaveFrames)->Unit(benchmark::kMillisecond)->Iterations(2);
}

namespace
{
    // Continuing the heaviest match: eight portals at wave 20 (every wave played), its peak (30 s
    // in), kept with a keyframe 10 s of match time before the save, the longest tail the
    // game leaves. Timed on one core (CPU time): reading the file, loading the keyframe and
    // playing the 600 steps again, against the 2 s target. The save's own cost at that moment
    // is reported too: the snapshot, and the file written (temporary file, fsync, rename).
    void BM_RestoreLastWave(benchmark::State& state)
    {
        MatchDriver driver;
        // Played through every wave from the first, so that its journal holds them all.
        if (!StartLateWaves(driver, 1))
        {
            state.SkipWithError("the towers did not all reach level 3");
            return;
        }
        while (driver.World().wave < 20)
        {
            driver.World().lives = 1000000;
            driver.Layer().Step();
        }
        for (int step = 0; step < 60 * 30; ++step)
        {
            driver.World().lives = 1000000;
            driver.Layer().Step();
        }
        driver.World().lives = 1000000;
        Match& live = driver.Game();
        const int ships = live.GetWorld().ships.Count();
        std::string keyframe;
        double t = Zorva::Test::CpuMs();
        live.SaveSnapshot(keyframe);
        const double snapshotMs = Zorva::Test::CpuMs() - t;
        const int64_t keyframeStep = live.GetStepCount();
        for (int64_t step = 0; step < MatchKeeper::KeyframeSteps; ++step)
            live.Step();
        t = Zorva::Test::CpuMs();
        const std::string file = WriteSavedMatch(KeepMatch(live, keyframeStep, keyframe));
        const double formatMs = Zorva::Test::CpuMs() - t;
        char path[] = "/tmp/zorvigil-bench-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0)
            close(fd);
        std::string why;
        const auto wallStart = std::chrono::steady_clock::now();
        WriteFileAtomically(path, file, &why);
        const double writeMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();

        PhysicsEngine physics;
        NullAudioEngine audio;
        Resources resources = StartupResources();
        Match restored(&physics, &audio, &resources);
        bool ok = true;
        std::vector<double> times;
        for (auto _ : state)
        {
            const double start = Zorva::Test::CpuMs();
            std::string bytes;
            SavedMatch saved;
            ok = ReadTextFile(path, SavedMatchLimits::MaxFileBytes, bytes, why) && ParseSavedMatch(bytes, saved, why) &&
                 RestoreSavedMatch(saved, restored, why);
            times.push_back(Zorva::Test::CpuMs() - start);
            if (!ok)
                break;
        }
        std::remove(path);
        if (!ok || restored.StateHash() != live.StateHash())
        {
            state.SkipWithError(("the restore failed: " + why).c_str());
            return;
        }
        state.counters["restore_ms"] = Percentile(times, 0.5);
        state.counters["target_ms"] = 2000.0;
        state.counters["tail_steps"] = double(MatchKeeper::KeyframeSteps);
        state.counters["ships"] = ships;
        state.counters["step"] = double(live.GetStepCount());
        state.counters["snapshot_ms"] = snapshotMs;
        state.counters["format_ms"] = formatMs;
        state.counters["write_ms"] = writeMs;
        state.counters["file_kb"] = double(file.size()) / 1024.0;
    }
    BENCHMARK(BM_RestoreLastWave)->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK_MAIN();
