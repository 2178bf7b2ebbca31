// The physics step on a battle-sized map, and the same spheres through Bullet's collision world
// as the reference, plus nanoflann's kd-tree 10-nearest search on the same points. After the
// runs it prints one table: our step over Bullet's for each size, with both cores, and nanoflann.
//
//   build-<you>/bin/Release/PhysicsBench [--benchmark_repetitions=3]

#include "Engine/Core/ArrayPool.h"
#include "Engine/Physics/PhysicsEngine.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>
#include <glm/vec2.hpp>
#include <btBulletCollisionCommon.h>
#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace Zorva;

namespace
{
    constexpr float DT = 1.0f / 60.0f;
    // Bullets live one second; after that the scene is put back so the spread stays as in play.
    constexpr int StepsPerScene = 60;

    constexpr uint32_t BulletBit = 1, ShipBit = 2, CoreBit = 4, PortalBit = 8, AsteroidBit = 16;
    constexpr uint32_t ShipMask = BulletBit | ShipBit | CoreBit | AsteroidBit;

    enum class Kind
    {
        Core,
        Portal,
        Asteroid,
        Ship,
        Bullet
    };

    struct BodyInit
    {
        Kind kind;
        glm::vec3 position;
        glm::vec3 velocity;
        float radius;
        float mass;
        uint32_t category;
        uint32_t mask;
    };

    // A match at its busiest: the core, eight portals, asteroids floating over the middle of the
    // map, ships all over the 3000 x 3000 map up to 600 high, and bullets in flight. Ships and
    // bullets are registered interleaved, as waves and towers add them during play.
    std::vector<BodyInit> MakeBattle(int count, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto range = [&](float lo, float hi) { return lo + (hi - lo) * unit(random); };
        auto direction = [&] {
            const float theta = range(0.0f, 6.2831853f);
            const float y = range(-0.3f, 0.3f);
            const float s = std::sqrt(1.0f - y * y);
            return glm::vec3(s * std::cos(theta), y, s * std::sin(theta));
        };

        std::vector<BodyInit> bodies;
        bodies.push_back({Kind::Core, {0, 0, 0}, {0, 0, 0}, 30.0f, 0.0f, CoreBit, ShipBit});
        for (int i = 0; i < 8; ++i)
        {
            const float a = float(i) * 0.785398f;
            bodies.push_back({Kind::Portal, {1200.0f * std::cos(a), 0, 1200.0f * std::sin(a)}, {0, 0, 0}, 50.0f, 0.0f,
                              PortalBit, 0});
        }
        const int asteroids = std::clamp(count / 100, 32, 1000);
        for (int i = 0; i < asteroids; ++i)
        {
            glm::vec2 disk;
            do
                disk = {range(-2000.0f, 2000.0f), range(-2000.0f, 2000.0f)};
            while (disk.x * disk.x + disk.y * disk.y > 2000.0f * 2000.0f);
            bodies.push_back({Kind::Asteroid, {disk.x, range(0.0f, 300.0f), disk.y}, {0, 0, 0},
                              range(50.0f, 100.0f) / 1.5f, 0.0f, AsteroidBit, ShipBit});
        }
        while (int(bodies.size()) < count)
        {
            const glm::vec3 position(range(-1500.0f, 1500.0f), range(0.0f, 600.0f), range(-1500.0f, 1500.0f));
            if (unit(random) < 0.6f)
            {
                const float speeds[] = {100.0f, 66.666664f, 150.0f};
                bodies.push_back({Kind::Ship, position, direction() * speeds[random() % 3], 10.0f, 10.0f, ShipBit,
                                  ShipMask});
            }
            else
                bodies.push_back({Kind::Bullet, position, direction() * 1500.0f, 5.0f, 1.0f, BulletBit, ShipBit});
        }
        return bodies;
    }

    // Stand-ins for the game's records, so bodies sit in pools with the records' spacing.
    struct ShipRecord
    {
        explicit ShipRecord(PhysicsEngine* pEngine) : physics(pEngine) {}
        uint64_t id = 0;
        float transform[10] = {};
        PhysicsObject physics;
        unsigned char state[160] = {};
    };
    struct BulletRecord
    {
        explicit BulletRecord(PhysicsEngine* pEngine) : physics(pEngine) {}
        uint64_t id = 0;
        float transform[10] = {};
        PhysicsObject physics;
        unsigned char state[16] = {};
    };
    struct StaticRecord
    {
        explicit StaticRecord(PhysicsEngine* pEngine) : physics(pEngine) {}
        uint64_t id = 0;
        float transform[10] = {};
        PhysicsObject physics;
    };

    constexpr int MaxBodies = 16384;

    struct ZorvaWorld
    {
        explicit ZorvaWorld(const std::vector<BodyInit>& scene)
        {
            for (const BodyInit& init : scene)
            {
                PhysicsObject* pBody;
                if (init.kind == Kind::Ship)
                    pBody = &ships.Add(&engine)->physics;
                else if (init.kind == Kind::Bullet)
                    pBody = &bullets.Add(&engine)->physics;
                else
                    pBody = &statics.Add(&engine)->physics;
                pBody->SetRadius(init.radius);
                pBody->SetMass(init.mass);
                pBody->SetCategory(init.category);
                pBody->SetMask(init.mask);
                bodies.push_back(pBody);
            }
            Reset(scene);
        }

        void Reset(const std::vector<BodyInit>& scene)
        {
            for (size_t i = 0; i < scene.size(); ++i)
            {
                bodies[i]->SetPosition(scene[i].position);
                bodies[i]->SetVelocity(scene[i].velocity);
            }
        }

        int BodiesInContact() const
        {
            return int(std::count_if(bodies.begin(), bodies.end(),
                                     [](const PhysicsObject* pBody) { return pBody->GetNextContact() != nullptr; }));
        }

        // The pools never destroy their records, so nothing touches the engine after it is gone.
        PhysicsEngine engine;
        ArrayPool<ShipRecord, MaxBodies> ships;
        ArrayPool<BulletRecord, MaxBodies> bullets;
        ArrayPool<StaticRecord, 2048> statics;
        std::vector<PhysicsObject*> bodies;
    };

    // The same spheres, group = category and mask = mask, through btCollisionWorld with a
    // dynamic-AABB-tree broadphase. Bodies are moved by the same Euler step before detection.
    struct BulletWorld
    {
        explicit BulletWorld(const std::vector<BodyInit>& scene)
            : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration)
        {
            for (const BodyInit& init : scene)
            {
                auto& shape = shapes[init.radius];
                if (!shape)
                    shape = std::make_unique<btSphereShape>(init.radius);
                auto object = std::make_unique<btCollisionObject>();
                object->setCollisionShape(shape.get());
                if (init.mass == 0.0f)
                    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
                object->getWorldTransform().setIdentity();
                object->getWorldTransform().setOrigin(btVector3(init.position.x, init.position.y, init.position.z));
                world.addCollisionObject(object.get(), int(init.category), int(init.mask));
                objects.push_back(std::move(object));
                positions.push_back(init.position);
                velocities.push_back(init.velocity);
            }
        }

        ~BulletWorld()
        {
            for (auto& object : objects)
                world.removeCollisionObject(object.get());
        }

        void Reset(const std::vector<BodyInit>& scene)
        {
            for (size_t i = 0; i < scene.size(); ++i)
                positions[i] = scene[i].position;
        }

        void Step(float dt)
        {
            for (size_t i = 0; i < objects.size(); ++i)
            {
                positions[i] += velocities[i] * dt;
                objects[i]->getWorldTransform().setOrigin(btVector3(positions[i].x, positions[i].y, positions[i].z));
            }
            world.performDiscreteCollisionDetection();
        }

        int BodiesInContact()
        {
            std::vector<const btCollisionObject*> touching;
            for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            {
                const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
                if (manifold->getNumContacts() == 0)
                    continue;
                touching.push_back(manifold->getBody0());
                touching.push_back(manifold->getBody1());
            }
            std::sort(touching.begin(), touching.end());
            return int(std::unique(touching.begin(), touching.end()) - touching.begin());
        }

        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher;
        btDbvtBroadphase broadphase;
        btCollisionWorld world;
        std::map<float, std::unique_ptr<btSphereShape>> shapes;
        std::vector<std::unique_ptr<btCollisionObject>> objects;
        std::vector<glm::vec3> positions;
        std::vector<glm::vec3> velocities;
    };

    // The work the neighbour lists stand for, by a dedicated library: the same Euler move, a
    // kd-tree built over all positions and each body's 10 nearest by summed absolute differences.
    struct NanoflannWorld
    {
        struct Cloud
        {
            std::vector<glm::vec3> points;
            size_t kdtree_get_point_count() const { return points.size(); }
            float kdtree_get_pt(size_t i, size_t axis) const { return points[i][int(axis)]; }
            template <class TBox>
            bool kdtree_get_bbox(TBox&) const
            {
                return false;
            }
        };
        using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L1_Adaptor<float, Cloud>, Cloud, 3, uint32_t>;

        explicit NanoflannWorld(const std::vector<BodyInit>& scene)
        {
            for (const BodyInit& init : scene)
            {
                cloud.points.push_back(init.position);
                velocities.push_back(init.velocity);
            }
        }

        void Reset(const std::vector<BodyInit>& scene)
        {
            for (size_t i = 0; i < scene.size(); ++i)
                cloud.points[i] = scene[i].position;
        }

        void Step(float dt)
        {
            for (size_t i = 0; i < cloud.points.size(); ++i)
                cloud.points[i] += velocities[i] * dt;
            Tree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
            tree.buildIndex();
            uint32_t indices[10];
            float distances[10];
            for (const glm::vec3& p : cloud.points)
            {
                const float query[3] = {p.x, p.y, p.z};
                found += tree.knnSearch(query, 10, indices, distances);
            }
        }

        int BodiesInContact() const { return 0; }

        Cloud cloud;
        std::vector<glm::vec3> velocities;
        size_t found = 0;
    };

    template <typename TWorld, typename TStep>
    void RunSteps(benchmark::State& state, TWorld& world, const std::vector<BodyInit>& scene, TStep step)
    {
        // Untimed warm-up: first steps fill caches and, for Bullet, the pair cache and manifolds.
        for (int i = 0; i < 5; ++i)
            step();
        world.Reset(scene);

        int stepInScene = 0;
        for (auto _ : state)
        {
            step();
            if (++stepInScene == StepsPerScene)
            {
                state.PauseTiming();
                world.Reset(scene);
                stepInScene = 0;
                state.ResumeTiming();
            }
        }
        const int n = int(state.range(0));
        state.SetComplexityN(n);
        state.counters["per_body"] =
            benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["in_contact"] = double(world.BodiesInContact());
    }

    void BM_ZorvaStep(benchmark::State& state)
    {
        const std::vector<BodyInit> scene = MakeBattle(int(state.range(0)), 42);
        auto world = std::make_unique<ZorvaWorld>(scene);
        RunSteps(state, *world, scene, [&] { world->engine.Update(DT, 0); });
    }

    // The same step with the neighbour searches shared with a worker thread (wall-clock time).
    void BM_ZorvaStepBothCores(benchmark::State& state)
    {
        const std::vector<BodyInit> scene = MakeBattle(int(state.range(0)), 42);
        auto world = std::make_unique<ZorvaWorld>(scene);
        world->engine.SetWorkerThreads(1);
        RunSteps(state, *world, scene, [&] { world->engine.Update(DT, 0); });
    }

    void BM_NanoflannStep(benchmark::State& state)
    {
        const std::vector<BodyInit> scene = MakeBattle(int(state.range(0)), 42);
        auto world = std::make_unique<NanoflannWorld>(scene);
        RunSteps(state, *world, scene, [&] { world->Step(DT); });
    }

    void BM_BulletStep(benchmark::State& state)
    {
        const std::vector<BodyInit> scene = MakeBattle(int(state.range(0)), 42);
        auto world = std::make_unique<BulletWorld>(scene);
        RunSteps(state, *world, scene, [&] { world->Step(DT); });
    }

    BENCHMARK(BM_ZorvaStep)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
    BENCHMARK(BM_ZorvaStepBothCores)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();
    BENCHMARK(BM_BulletStep)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
    BENCHMARK(BM_NanoflannStep)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

    // Shows every run as usual and keeps the CPU time per step of each plain run, to print the
    // comparison with Bullet at the end (median over repetitions).
    class RatioReporter : public Zorva::Bench::MedianReporter
    {
    public:
        void PrintRatios() const
        {
            // ratio: our step on one core over Bullet's; 2 cores: our step with the worker thread
            // (wall time); nanoflann: its tree build and 10-nearest searches of every body.
            // growth: the exponent k of time ~ bodies^k from the previous size to this one.
            std::printf("\n%8s  %10s  %10s  %7s  %12s  %13s  %9s  %14s  %8s\n", "bodies", "ours ms", "Bullet ms",
                        "ratio", "ours 2 cores", "nanoflann ms", "vs nflann", "ours ns/body", "growth");
            double previousN = 0.0, previousTime = 0.0;
            for (int64_t n : Sizes("BM_ZorvaStep"))
            {
                const double ours = Median("BM_ZorvaStep", n);
                const double theirs = Median("BM_BulletStep", n);
                if (theirs == 0.0 || n == 0)
                    continue;
                const double both = Median("BM_ZorvaStepBothCores", n);
                const double flann = Median("BM_NanoflannStep", n);
                char growth[16] = "";
                if (previousN > 0.0)
                    std::snprintf(growth, sizeof(growth), "%.2f", std::log(ours / previousTime) / std::log(double(n) / previousN));
                std::printf("%8lld  %10.3f  %10.3f  %7.2f  %12.3f  %13.3f  %9.2f  %14.1f  %8s\n", static_cast<long long>(n),
                            ours, theirs, ours / theirs, both, flann, flann > 0.0 ? ours / flann : 0.0,
                            ours * 1.0e6 / double(n), growth);
                previousN = double(n);
                previousTime = ours;
            }
        }

    protected:
        void Collect(const Run& run) override
        {
            // CPU time of the process, except for the two-core run, where it is the wall time.
            const bool wall = run.run_name.function_name == "BM_ZorvaStepBothCores";
            const double ms = (wall ? run.real_accumulated_time : run.cpu_accumulated_time) / double(run.iterations) * 1000.0;
            Keep(run.run_name.function_name, run.complexity_n, ms);
        }
    };
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
