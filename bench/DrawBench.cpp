// What the engine adds to a draw: N render commands of one repeated mesh through the real path
// (GraphicsEngine::Submit and Render, the Vulkan device, the frame's command buffer) against N
// bare vkCmdDrawIndexed calls into the same frame's command buffer on the same device.
// Only the recording is timed, as this thread's CPU time: the frame is then submitted and the
// software driver's rendering threads run outside the measurement. The engine runs twice: runs
// of one mesh merged into instanced draws (as the game draws), and one draw per command. After
// the runs it prints one table: ns per draw of each and their ratios to the bare draw.
//
// Needs an X display and a Vulkan driver (Mesa's lavapipe does):
//   tests/e2e/with-display.sh build/bin/Release/DrawBench

#include "Engine/Graphics/GraphicsEngine.h"
#include "Platform/Vulkan/VulkanGraphicsDevice.h"
#include "Platform/Vulkan/VulkanWindow.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Zorva;

namespace
{
    // One window, device and engine for every run, as the game has.
    struct Renderer
    {
        VulkanWindow window;
        VulkanGraphicsDevice device;
        GraphicsEngine engine;
        bool ready = false;
    };
    Renderer* g_pRenderer = nullptr;

    double ThreadSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }

    // Commands as the game makes them: one camera, a model matrix and tint of their own. The
    // cubes sit high above the view, so the driver clips them away and the frames stay cheap.
    std::vector<RenderCommand> MakeCommands(size_t count, uint32_t meshId)
    {
        const glm::mat4 view = glm::lookAt(glm::vec3(0, 900, 450), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
        const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 4.0f / 3.0f, 1.0f, 5000.0f);
        std::vector<RenderCommand> commands(count);
        for (size_t i = 0; i < count; ++i)
        {
            RenderCommand& command = commands[i];
            command.meshId = meshId;
            const glm::vec3 position(float(i % 100), 2000.0f, float(i / 100));
            command.model = glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(2.0f));
            command.color = glm::vec4(0.5f + 0.5f * float(i % 2), 1.0f, 1.0f, 1.0f);
            command.view = view;
            command.projection = projection;
        }
        return commands;
    }

    void SetDrawCounter(benchmark::State& state, size_t draws)
    {
        state.counters["per_draw"] = benchmark::Counter(
            double(draws), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    // The second argument: 1 merges each run of one mesh into an instanced draw (the engine's
    // default), 0 records one draw per command from the same instance records.
    void BM_EngineDraws(benchmark::State& state)
    {
        if (!g_pRenderer || !g_pRenderer->ready)
        {
            state.SkipWithError("no window");
            return;
        }
        Renderer& r = *g_pRenderer;
        r.device.SetInstancing(state.range(1) != 0);
        const size_t n = size_t(state.range(0));
        const std::vector<RenderCommand> commands =
            MakeCommands(n, r.engine.GetPrimitiveMeshId(Primitive::Cube));
        for (auto _ : state)
        {
            r.window.BeginFrame();
            r.engine.BeginFrame();
            const double start = ThreadSeconds();
            for (const RenderCommand& command : commands)
                r.engine.Submit(command);
            r.engine.Render();
            state.SetIterationTime(ThreadSeconds() - start);
            r.window.Present();
        }
        r.device.SetInstancing(true);
        SetDrawCounter(state, n);
    }

    void BM_BareDraws(benchmark::State& state)
    {
        if (!g_pRenderer || !g_pRenderer->ready)
        {
            state.SkipWithError("no window");
            return;
        }
        Renderer& r = *g_pRenderer;
        const size_t n = size_t(state.range(0));
        const std::vector<RenderCommand> one = MakeCommands(1, r.engine.GetPrimitiveMeshId(Primitive::Cube));
        const uint32_t indexCount = 36;
        for (auto _ : state)
        {
            r.window.BeginFrame();
            // One draw through the engine binds the pipeline, the cube's buffers and its
            // per-draw data; the bare draws reuse all of it.
            r.engine.BeginFrame();
            r.engine.Submit(one[0]);
            r.engine.Render();
            VkCommandBuffer commandBuffer = r.window.GetCommandBuffer();
            const double start = ThreadSeconds();
            if (commandBuffer != VK_NULL_HANDLE)
                for (size_t i = 0; i < n; ++i)
                    vkCmdDrawIndexed(commandBuffer, indexCount, 1, 0, 0, 0);
            state.SetIterationTime(ThreadSeconds() - start);
            r.window.Present();
        }
        SetDrawCounter(state, n);
    }

    BENCHMARK(BM_EngineDraws)
        ->ArgsProduct({{100, 1000, 10000}, {1, 0}})
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_BareDraws)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

    // Shows every run as usual and keeps the recording time per draw of each plain run, to
    // print the engine-over-bare table at the end (median over repetitions).
    class RatioReporter : public Zorva::Bench::MedianReporter
    {
    public:
        void PrintRatios() const
        {
            // engine: runs of one mesh as instanced draws; one each: the same path, one
            // vkCmdDrawIndexed per command; ratios are over the bare draw.
            std::printf("\n%8s  %16s  %14s  %7s  %18s  %14s\n", "draws", "engine ns/draw", "bare ns/draw", "ratio",
                        "one each ns/draw", "one each ratio");
            for (int64_t n : Sizes("BM_EngineDraws"))
            {
                const double ours = Median("BM_EngineDraws", n);
                const double theirs = Median("BM_BareDraws", n);
                if (theirs == 0.0)
                    continue;
                const double separate = Median("BM_EngineDrawsSeparate", n);
                std::printf("%8lld  %16.1f  %14.1f  %7.2f  %18.1f  %14.2f\n", static_cast<long long>(n), ours, theirs,
                            ours / theirs, separate, separate / theirs);
            }
        }

    protected:
        void Collect(const Run& run) override
        {
            // args: "draws" or "draws/instancing".
            const std::string& args = run.run_name.args;
            const int64_t draws = std::atoll(args.c_str());
            if (draws <= 0)
                return;
            std::string name = run.run_name.function_name;
            if (args.size() > 2 && args.compare(args.size() - 2, 2, "/0") == 0)
                name += "Separate";
            Keep(name, draws, run.real_accumulated_time / double(run.iterations) / double(draws) * 1e9);
        }
    };
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!std::getenv("DISPLAY"))
    {
        std::fprintf(stderr, "DrawBench: no X display (run it through tests/e2e/with-display.sh)\n");
        return 1;
    }
    auto renderer = std::make_unique<Renderer>();
    renderer->device.SetShaderFolder(ZORVA_SHADER_DIR);
    if (renderer->window.Init("DrawBench", 320, 240, false, false))
    {
        renderer->device.SetWindow(&renderer->window);
        renderer->engine.SetDevice(&renderer->device);
        renderer->ready = renderer->engine.Init();
    }
    if (!renderer->ready)
    {
        std::fprintf(stderr, "DrawBench: the window or its Vulkan device could not be opened\n");
        return 1;
    }
    g_pRenderer = renderer.get();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();

    g_pRenderer = nullptr;
    renderer->window.Shutdown();
    renderer->engine.Shutdown();
    return 0;
}
