// A match's whole simulation as bytes, and back.
//
// [SECTION] Bytes in and out
// [SECTION] The records
// [SECTION] Saving
// [SECTION] Loading

#include "Match.h"

#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/Entities/TowerKinds.h"

#include "Engine/AudioEngine.h"
#include "Engine/Physics/PhysicsEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace Zorva
{
    namespace
    {
        constexpr char Magic[8] = {'Z', 'V', 'S', 'N', 'A', 'P', '\n', '\0'};
        constexpr int32_t SnapshotVersion = 1;
        // A full world (every pool at capacity) takes about 2 MB.
        constexpr size_t MaxSnapshotBytes = 32u << 20;
        // Far past any place, speed or sum a match reaches; keeps every later conversion to a
        // grid cell or a pixel within an int.
        constexpr float MaxMagnitude = 1.0e9f;
        constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();
        constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
        constexpr int CellReach = JournalLimits::MaxCellReach;

        // [SECTION] Bytes in and out

        class ByteWriter
        {
        public:
            explicit ByteWriter(std::string& out) : m_out(out) {}

            template <typename T>
            void Raw(const T& value)
            {
                char bytes[sizeof(T)];
                std::memcpy(bytes, &value, sizeof(T));
                m_out.append(bytes, sizeof(T));
            }
            void I32(int32_t v) { Raw(v); }
            void I64(int64_t v) { Raw(v); }
            void U32(uint32_t v) { Raw(v); }
            void U64(uint64_t v) { Raw(v); }
            void F32(float v) { Raw(v); }
            void Bool(bool v) { Raw(static_cast<uint8_t>(v ? 1 : 0)); }
            void Vec3(const glm::vec3& v)
            {
                F32(v.x);
                F32(v.y);
                F32(v.z);
            }
            void Vec4(const glm::vec4& v)
            {
                F32(v.x);
                F32(v.y);
                F32(v.z);
                F32(v.w);
            }
            void Quat(const glm::quat& q)
            {
                F32(q.x);
                F32(q.y);
                F32(q.z);
                F32(q.w);
            }
            void Place(const Transform& t)
            {
                Vec3(t.position);
                Quat(t.rotation);
                Vec3(t.scale);
            }
            void Cell(GridCell cell)
            {
                I32(cell.x);
                I32(cell.y);
            }

        private:
            std::string& m_out;
        };

        // Every read checks what it reads; the first failure is kept and later reads give zeros.
        class ByteReader
        {
        public:
            explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

            bool Failed() const { return m_failed; }
            const std::string& Why() const { return m_why; }
            bool AtEnd() const { return m_pos == m_bytes.size(); }
            bool Fail(const std::string& why)
            {
                if (!m_failed)
                {
                    m_failed = true;
                    m_why = why;
                }
                return false;
            }

            template <typename T>
            T Raw()
            {
                T value{};
                if (m_failed)
                    return value;
                if (m_bytes.size() - m_pos < sizeof(T))
                {
                    Fail("cut short");
                    return value;
                }
                std::memcpy(&value, m_bytes.data() + m_pos, sizeof(T));
                m_pos += sizeof(T);
                return value;
            }
            int32_t I32(int32_t min, int32_t max, const char* what)
            {
                const int32_t v = Raw<int32_t>();
                if (v < min || v > max)
                {
                    Fail(std::string(what) + " is out of range");
                    return min;
                }
                return v;
            }
            int64_t I64(int64_t min, int64_t max, const char* what)
            {
                const int64_t v = Raw<int64_t>();
                if (v < min || v > max)
                {
                    Fail(std::string(what) + " is out of range");
                    return min;
                }
                return v;
            }
            uint32_t U32() { return Raw<uint32_t>(); }
            uint64_t U64() { return Raw<uint64_t>(); }
            bool Bool(const char* what) { return I8(0, 1, what) == 1; }
            int I8(int min, int max, const char* what)
            {
                const int v = Raw<uint8_t>();
                if (v < min || v > max)
                {
                    Fail(std::string(what) + " is out of range");
                    return min;
                }
                return v;
            }
            float F32(const char* what)
            {
                const float v = Raw<float>();
                if (!std::isfinite(v) || std::fabs(v) > MaxMagnitude)
                {
                    Fail(std::string(what) + " is not a finite number in range");
                    return 0.0f;
                }
                return v;
            }
            glm::vec3 Vec3(const char* what)
            {
                const float x = F32(what);
                const float y = F32(what);
                return glm::vec3(x, y, F32(what));
            }
            glm::vec4 Vec4(const char* what)
            {
                const float x = F32(what);
                const float y = F32(what);
                const float z = F32(what);
                return glm::vec4(x, y, z, F32(what));
            }
            glm::quat Quat(const char* what)
            {
                glm::quat q;
                q.x = F32(what);
                q.y = F32(what);
                q.z = F32(what);
                q.w = F32(what);
                return q;
            }
            Transform Place(const char* what)
            {
                Transform t;
                t.position = Vec3(what);
                t.rotation = Quat(what);
                t.scale = Vec3(what);
                return t;
            }
            GridCell Cell(const char* what)
            {
                const int32_t x = I32(-CellReach, CellReach, what);
                return GridCell{x, I32(-CellReach, CellReach, what)};
            }
            // A count of at most max records still to come.
            int Count(int max, const char* what) { return I32(0, max, what); }

        private:
            std::string_view m_bytes;
            size_t m_pos = 0;
            bool m_failed = false;
            std::string m_why;
        };

        // [SECTION] The records

        // A body as the next step finds it. Its neighbours, flags and rings are not kept: the step
        // rebuilds them before anything reads them. `order` is its place in the engine's list.
        struct BodyData
        {
            glm::vec3 position{0.0f};
            glm::vec3 previous{0.0f};
            glm::vec3 velocity{0.0f};
            glm::vec3 force{0.0f};
            float radius = 0.0f;
            float mass = 0.0f;
            uint32_t category = 0;
            uint32_t mask = 0;
            int order = 0;
        };

        void WriteBody(ByteWriter& w, const PhysicsObject& body, int order)
        {
            w.Vec3(body.GetPosition());
            w.Vec3(body.GetPreviousPosition());
            w.Vec3(body.GetVelocity());
            w.Vec3(body.GetForce());
            w.F32(body.GetRadius());
            w.F32(body.GetMass());
            w.U32(body.GetCategory());
            w.U32(body.GetMask());
            w.I32(order);
        }

        BodyData ReadBody(ByteReader& r, int bodies)
        {
            BodyData d;
            d.position = r.Vec3("a body's position");
            d.previous = r.Vec3("a body's position");
            d.velocity = r.Vec3("a body's velocity");
            d.force = r.Vec3("a body's force");
            d.radius = r.F32("a body's radius");
            d.mass = r.F32("a body's mass");
            d.category = r.U32();
            d.mask = r.U32();
            d.order = r.I32(0, std::max(0, bodies - 1), "a body's place");
            return d;
        }

        template <typename TRecord>
        void PutBody(PhysicsObject& body, TRecord* pRecord, const BodyData& d)
        {
            body.SetPosition(d.position);
            body.SetPreviousPosition(d.previous);
            body.SetVelocity(d.velocity);
            body.SetForce(d.force);
            body.SetRadius(d.radius);
            body.SetMass(d.mass);
            body.SetUserData(pRecord);
            body.SetCategory(d.category);
            body.SetMask(d.mask);
        }

        struct PortalData
        {
            int slot = 0;
            Transform transform;
            BodyData body;
            float waveInterval = 0.0f;
            float waveTimer = 0.0f;
            int shipsToSpawn = 0;
            float spawnInterval = 0.0f;
            float spawnTimer = 0.0f;
            bool controlsWaves = false;
            float chanceNormal = 0.0f;
            float chanceTank = 0.0f;
            float chanceScout = 0.0f;
        };

        struct ShipData
        {
            int slot = 0;
            Transform transform;
            BodyData body;
            int model = 0; // 0 speeder A, 1 speeder B, 2 cargo A
            float maxHealth = 0.0f;
            float health = 0.0f;
            Steering steering;
            bool isBoss = false;
        };

        struct BulletData
        {
            int slot = 0;
            Transform transform;
            BodyData body;
            float damage = 0.0f;
            float lifetime = 0.0f;
            int sourceKind = 0;
            int tower = -1;
            glm::vec3 lastDrawnPosition{0.0f};
        };

        struct AsteroidData
        {
            int slot = 0;
            Transform transform;
            BodyData body;
        };

        void WriteTower(ByteWriter& w, const Tower& t)
        {
            w.Place(t.transform);
            w.Cell(t.gridCell);
            w.I32(t.kind);
            w.Vec4(t.color);
            for (const TowerStats& s : t.stats)
            {
                w.F32(s.fireInterval);
                w.F32(s.cooldown);
                w.F32(s.range);
                w.F32(s.damage);
            }
            w.Vec3(t.aim);
            w.I32(t.level);
            w.F32(t.upgradeCostLevel2);
            w.F32(t.upgradeCostLevel3);
            w.Bool(t.selected);
            w.I32(t.statistics);
            w.Bool(t.pulseRising);
            w.F32(t.brightness);
        }

        // The mesh follows from the kind, so a snapshot never names a mesh this game lacks.
        void ReadTower(ByteReader& r, Tower& t, const Resources& resources, int statisticsLines, bool anyKind)
        {
            t.transform = r.Place("a tower's place");
            t.gridCell = r.Cell("a tower's cell");
            t.kind = r.I32(anyKind ? TowerKind::None : TowerKind::None + 1, TowerKindCount - 1, "a tower's kind");
            t.meshId = static_cast<int>(resources.*TowerKindOrArcher(t.kind).gunModel);
            t.color = r.Vec4("a tower's colour");
            for (TowerStats& s : t.stats)
            {
                s.fireInterval = r.F32("a tower's figures");
                s.cooldown = r.F32("a tower's figures");
                s.range = r.F32("a tower's figures");
                s.damage = r.F32("a tower's figures");
            }
            t.aim = r.Vec3("a tower's aim");
            t.level = r.I32(1, 3, "a tower's level");
            t.upgradeCostLevel2 = r.F32("a tower's price");
            t.upgradeCostLevel3 = r.F32("a tower's price");
            t.selected = r.Bool("a tower's selection");
            t.statistics = r.I32(-1, statisticsLines - 1, "a tower's statistics line");
            t.pulseRising = r.Bool("a tower's pulse");
            t.brightness = r.F32("a tower's brightness");
        }

        void WriteCommand(ByteWriter& w, const TimedCommand& timed)
        {
            w.I64(timed.step);
            w.I32(static_cast<int32_t>(timed.command.type));
            w.I32(timed.command.kind);
            w.Cell(timed.command.cell);
            w.Bool(timed.command.keepPlacing);
        }

        TimedCommand ReadCommand(ByteReader& r, int64_t minStep, int64_t maxStep)
        {
            TimedCommand timed;
            timed.step = r.I64(minStep, maxStep, "a command's step");
            timed.command.type = static_cast<PlayerCommand::Type>(
                r.I32(0, static_cast<int32_t>(PlayerCommand::Type::Cancel), "a command"));
            timed.command.kind = r.I32(TowerKind::None, TowerKindCount - 1, "a command's tower kind");
            timed.command.cell = r.Cell("a command's cell");
            timed.command.keepPlacing = r.Bool("a command");
            return timed;
        }

        int ShipModel(const Resources& resources, int meshId)
        {
            if (meshId == static_cast<int>(resources.speederBModel))
                return 1;
            if (meshId == static_cast<int>(resources.cargoAModel))
                return 2;
            return 0;
        }

        int ShipMesh(const Resources& resources, int model)
        {
            const uint32_t meshes[] = {resources.speederAModel, resources.speederBModel, resources.cargoAModel};
            return static_cast<int>(meshes[model]);
        }

        // Everything LoadSnapshot reads, checked, before the match is touched.
        struct SnapshotData
        {
            MatchSettings settings;
            int64_t stepCount = 0;
            GameWorldValues values;
            Transform cameraTransform;
            float fieldOfView = 45.0f;
            Transform coreTransform;
            BodyData coreBody;
            MatchRandom::State random;
            int winCondition = 0;
            bool bossSpawned = false;
            MatchOutcome outcome = MatchOutcome::Running;
            int placingKind = 0;
            GridCell selectedCell;
            Tower selectedTower;
            std::vector<PortalData> portals;
            std::vector<ShipData> ships;
            std::vector<std::pair<int, Tower>> towers;
            std::vector<BulletData> bullets;
            std::vector<AsteroidData> asteroids;
            MatchStatistics statistics;
            std::vector<TimedCommand> pending;
            Journal journal;
        };

        // Slots strictly rising: no slot twice, none past the pool.
        bool NextSlot(ByteReader& r, int& last, int capacity, int& slot)
        {
            slot = r.I32(0, capacity - 1, "a slot");
            if (!r.Failed() && slot <= last)
                return r.Fail("slot " + std::to_string(slot) + " comes twice or out of order");
            last = slot;
            return !r.Failed();
        }
    }

    // [SECTION] Saving

    bool Match::SaveSnapshot(std::string& out) const
    {
        // The pools iterate through handles only; nothing below writes.
        GameWorld& w = const_cast<GameWorld&>(m_world);
        const Resources& resources = *m_context.pResources;

        // The bodies' places in the engine's list: the next step builds its tree in that order.
        std::unordered_map<const PhysicsObject*, int> order;
        order.reserve(static_cast<size_t>(w.portals.Count() + w.ships.Count() + w.bullets.Count() + w.asteroids.Count()));
        auto collect = [&](const PhysicsObject& body) { order.emplace(&body, 0); };
        for (Handle<Portal> p : w.portals)
            collect(p->physics);
        for (Handle<Ship> s : w.ships)
            collect(s->physics);
        for (Handle<Bullet> b : w.bullets)
            collect(b->physics);
        for (Handle<Asteroid> a : w.asteroids)
            collect(a->physics);
        int bodies = 0;
        if (m_context.pPhysics != nullptr)
        {
            for (PhysicsObject* p = m_context.pPhysics->GetFirst(); p != nullptr; p = p->GetNext())
            {
                auto it = order.find(p);
                if (it != order.end())
                    it->second = bodies++;
            }
        }
        if (bodies != static_cast<int>(order.size()))
            return false; // a record whose body is not in the engine's list
        // A pool's count still holds the records removed since the last flush; only the live ones
        // are kept (the next step's flush would destroy the others before anything reads them).
        auto live = [](auto& pool) {
            int32_t n = 0;
            for (auto handle : pool)
            {
                (void)handle;
                ++n;
            }
            return n;
        };

        out.clear();
        out.reserve(4096 + 160 * order.size() + 160 * static_cast<size_t>(w.towers.Count()));
        ByteWriter wr(out);
        out.append(Magic, sizeof Magic);
        wr.I32(SnapshotVersion);
        wr.I32(m_journal.simulationVersion);
        wr.I32(m_journal.settings.winCondition);
        wr.I32(m_journal.settings.portalLocations);
        wr.U32(m_journal.settings.seed);
        wr.I64(m_stepCount);

        wr.F32(w.coins);
        wr.I32(w.lives);
        wr.I32(w.wave);
        wr.Vec3(w.shakeOffset);
        wr.F32(w.shakeTimer);
        wr.I32(w.shakeCount);
        wr.F32(w.shakeMagnitude);
        wr.F32(w.totalCoins);
        wr.I32(w.towersPlaced);
        wr.I32(w.kills);
        wr.I32(w.shots);
        wr.F32(w.archerPrice);
        wr.F32(w.canonPrice);
        wr.Place(w.camera.transform);
        wr.F32(w.camera.fieldOfView);
        wr.Place(w.core.transform);
        WriteBody(wr, w.core.physics, 0);
        const MatchRandom::State random = w.random.GetState();
        for (int32_t word : random.words)
            wr.I32(word);
        wr.I32(random.front);

        wr.I32(m_flow.m_winCondition);
        wr.Bool(m_flow.m_bossSpawned);
        wr.I32(static_cast<int32_t>(m_flow.m_outcome));
        wr.I32(m_shop.m_placingKind);
        wr.Cell(m_shop.m_selectedTowerCell);
        WriteTower(wr, m_shop.m_selectedTower);

        wr.I32(bodies);
        wr.I32(live(w.portals));
        for (Handle<Portal> h : w.portals)
        {
            const Portal& p = *h;
            wr.I32(h.Index());
            wr.Place(p.transform);
            WriteBody(wr, p.physics, order[&p.physics]);
            wr.F32(p.waveInterval);
            wr.F32(p.waveTimer);
            wr.I32(p.shipsToSpawn);
            wr.F32(p.spawnInterval);
            wr.F32(p.spawnTimer);
            wr.Bool(p.controlsWaves);
            wr.F32(p.chanceNormal);
            wr.F32(p.chanceTank);
            wr.F32(p.chanceScout);
        }
        wr.I32(live(w.ships));
        for (Handle<Ship> h : w.ships)
        {
            const Ship& s = *h;
            wr.I32(h.Index());
            wr.Place(s.transform);
            WriteBody(wr, s.physics, order[&s.physics]);
            wr.I32(ShipModel(resources, s.meshId));
            wr.F32(s.maxHealth);
            wr.F32(s.health);
            wr.Vec3(s.steering.force);
            wr.Vec3(s.steering.target);
            wr.F32(s.steering.maxSpeed);
            wr.F32(s.steering.maxForce);
            for (const glm::vec3& point : s.steering.waypoints)
                wr.Vec3(point);
            wr.I32(s.steering.waypointIndex);
            wr.Bool(s.isBoss);
        }
        wr.I32(live(w.towers));
        for (Handle<Tower> h : w.towers)
        {
            wr.I32(h.Index());
            WriteTower(wr, *h);
        }
        wr.I32(live(w.bullets));
        for (Handle<Bullet> h : w.bullets)
        {
            const Bullet& b = *h;
            wr.I32(h.Index());
            wr.Place(b.transform);
            WriteBody(wr, b.physics, order[&b.physics]);
            wr.F32(b.damage);
            wr.F32(b.lifetime);
            wr.I32(b.sourceKind);
            wr.I32(b.tower);
            wr.Vec3(b.lastDrawnPosition);
        }
        wr.I32(live(w.asteroids));
        for (Handle<Asteroid> h : w.asteroids)
        {
            wr.I32(h.Index());
            wr.Place(h->transform);
            WriteBody(wr, h->physics, order[&h->physics]);
        }

        const MatchStatistics& statistics = w.statistics;
        wr.I32(static_cast<int32_t>(statistics.waves.size()));
        for (const WaveStatistics& s : statistics.waves)
        {
            wr.I32(s.wave);
            wr.I64(s.startStep);
            wr.I32(s.lives);
            wr.F32(s.coinsHeld);
            wr.F32(s.coinsEarned);
            wr.F32(s.coinsSpent);
            wr.F32(s.coinsRefunded);
            wr.I32(s.shipsReleased);
            wr.I32(s.shipsDestroyed);
            wr.I32(s.shipsReachedCore);
        }
        wr.I32(static_cast<int32_t>(statistics.towers.size()));
        for (const TowerStatistics& s : statistics.towers)
        {
            wr.I32(s.kind);
            wr.I32(s.level);
            wr.Cell(s.cell);
            wr.I64(s.builtStep);
            wr.Bool(s.sold);
            wr.I32(s.shots);
            wr.I32(s.hits);
            wr.I32(s.kills);
            wr.F32(s.damage);
        }

        wr.I32(static_cast<int32_t>(m_commands.size() - m_nextCommand));
        for (size_t i = m_nextCommand; i < m_commands.size(); ++i)
            WriteCommand(wr, m_commands[i]);
        wr.I32(static_cast<int32_t>(m_journal.commands.size()));
        for (const TimedCommand& timed : m_journal.commands)
            WriteCommand(wr, timed);
        wr.I32(static_cast<int32_t>(m_journal.waves.size()));
        for (const WaveMark& mark : m_journal.waves)
        {
            wr.I32(mark.wave);
            wr.I64(mark.step);
            wr.U64(mark.hash);
        }
        wr.Bool(m_journal.ended);
        wr.I64(m_journal.endStep);
        wr.U64(m_journal.endHash);
        wr.I32(static_cast<int32_t>(m_journal.result));
        return out.size() <= MaxSnapshotBytes;
    }

    // [SECTION] Loading

    namespace
    {
        bool ReadSnapshot(std::string_view bytes, const Resources& resources, SnapshotData& d, std::string& error)
        {
            if (bytes.size() > MaxSnapshotBytes)
            {
                error = "larger than " + std::to_string(MaxSnapshotBytes) + " bytes";
                return false;
            }
            if (bytes.size() < sizeof Magic || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
            {
                error = "not a match snapshot";
                return false;
            }
            ByteReader r(bytes.substr(sizeof Magic));
            const int32_t version = r.Raw<int32_t>();
            if (!r.Failed() && version != SnapshotVersion)
                r.Fail("snapshot version " + std::to_string(version) + "; this game reads version " +
                       std::to_string(SnapshotVersion));
            const int32_t simulation = r.Raw<int32_t>();
            if (!r.Failed() && simulation != Journal::SimulationVersion)
                r.Fail("simulation version " + std::to_string(simulation) + "; this game plays version " +
                       std::to_string(Journal::SimulationVersion));
            d.settings.winCondition = r.I32(1, MatchLength::Endless, "the match length");
            if (!r.Failed() && FindMatchLength(d.settings.winCondition) == nullptr)
                r.Fail("the match length is out of range");
            d.settings.portalLocations = r.I32(0, 255, "the portal places");
            d.settings.seed = r.U32();
            d.stepCount = r.I64(0, JournalLimits::MaxStep, "the step");

            GameWorldValues& v = d.values;
            v.coins = r.F32("the coins");
            v.lives = r.I32(IntMin, IntMax, "the lives");
            v.wave = r.I32(0, static_cast<int32_t>(JournalLimits::MaxWaves), "the wave");
            v.shakeOffset = r.Vec3("the camera shake");
            v.shakeTimer = r.F32("the camera shake");
            v.shakeCount = r.I32(0, 1000000, "the camera shake");
            v.shakeMagnitude = r.F32("the camera shake");
            v.totalCoins = r.F32("the coins");
            v.towersPlaced = r.I32(0, IntMax, "the towers placed");
            v.kills = r.I32(0, IntMax, "the kills");
            v.shots = r.I32(0, IntMax, "the shots");
            v.archerPrice = r.F32("a price");
            v.canonPrice = r.F32("a price");
            d.cameraTransform = r.Place("the camera");
            d.fieldOfView = r.F32("the camera");
            d.coreTransform = r.Place("the core");
            d.coreBody = ReadBody(r, 1);
            for (int32_t& word : d.random.words)
                word = r.Raw<int32_t>();
            d.random.front = r.I32(0, MatchRandom::StateWords - 1, "the generator");

            d.winCondition = r.I32(1, MatchLength::Endless, "the match length");
            if (!r.Failed() && FindMatchLength(d.winCondition) == nullptr)
                r.Fail("the match length is out of range");
            d.bossSpawned = r.Bool("the boss");
            d.outcome = static_cast<MatchOutcome>(r.I32(0, static_cast<int32_t>(MatchOutcome::Lost), "the outcome"));
            d.placingKind = r.I32(TowerKind::None, TowerKindCount - 1, "the kind being placed");
            d.selectedCell = r.Cell("the selected cell");
            // Statistics lines are read later; a selected tower's line is checked against them then.
            ReadTower(r, d.selectedTower, resources, IntMax, true);

            const int bodies = r.Count(GameWorld::BodyCapacity, "the bodies");
            int last = -1;
            int slot = 0;
            d.portals.resize(static_cast<size_t>(r.Count(GameWorld::PortalCapacity, "the portals")));
            for (size_t i = 0; i < d.portals.size() && NextSlot(r, last, GameWorld::PortalCapacity, slot); ++i)
            {
                // The waves hand out ships to slots 0 ... n-1.
                if (slot != static_cast<int>(i))
                {
                    r.Fail("the portals do not fill the first slots");
                    break;
                }
                PortalData& p = d.portals[i];
                p.slot = slot;
                p.transform = r.Place("a portal's place");
                p.body = ReadBody(r, bodies);
                p.waveInterval = r.F32("a portal's timing");
                p.waveTimer = r.F32("a portal's timing");
                p.shipsToSpawn = r.I32(0, IntMax, "a portal's ships");
                p.spawnInterval = r.F32("a portal's timing");
                p.spawnTimer = r.F32("a portal's timing");
                p.controlsWaves = r.Bool("a portal");
                p.chanceNormal = r.F32("a portal's chances");
                p.chanceTank = r.F32("a portal's chances");
                p.chanceScout = r.F32("a portal's chances");
            }
            last = -1;
            d.ships.resize(static_cast<size_t>(r.Count(GameWorld::ShipCapacity, "the ships")));
            for (ShipData& s : d.ships)
            {
                if (!NextSlot(r, last, GameWorld::ShipCapacity, s.slot))
                    break;
                s.transform = r.Place("a ship's place");
                s.body = ReadBody(r, bodies);
                s.model = r.I32(0, 2, "a ship's model");
                s.maxHealth = r.F32("a ship's health");
                s.health = r.F32("a ship's health");
                s.steering.force = r.Vec3("a ship's steering");
                s.steering.target = r.Vec3("a ship's steering");
                s.steering.maxSpeed = r.F32("a ship's steering");
                s.steering.maxForce = r.F32("a ship's steering");
                for (glm::vec3& point : s.steering.waypoints)
                    point = r.Vec3("a ship's route");
                s.steering.waypointIndex = r.I32(0, 2, "a ship's waypoint");
                s.isBoss = r.Bool("a ship");
            }
            last = -1;
            d.towers.resize(static_cast<size_t>(r.Count(GameWorld::TowerCapacity, "the towers")));
            for (auto& [towerSlot, tower] : d.towers)
            {
                if (!NextSlot(r, last, GameWorld::TowerCapacity, towerSlot))
                    break;
                ReadTower(r, tower, resources, IntMax, false);
            }
            last = -1;
            d.bullets.resize(static_cast<size_t>(r.Count(GameWorld::BulletCapacity, "the bullets")));
            for (BulletData& b : d.bullets)
            {
                if (!NextSlot(r, last, GameWorld::BulletCapacity, b.slot))
                    break;
                b.transform = r.Place("a bullet's place");
                b.body = ReadBody(r, bodies);
                b.damage = r.F32("a bullet's damage");
                b.lifetime = r.F32("a bullet's lifetime");
                b.sourceKind = r.I32(TowerKind::None, TowerKindCount - 1, "a bullet's kind");
                b.tower = r.I32(-1, IntMax, "a bullet's tower");
                b.lastDrawnPosition = r.Vec3("a bullet's place");
            }
            last = -1;
            d.asteroids.resize(static_cast<size_t>(r.Count(GameWorld::AsteroidCapacity, "the asteroids")));
            for (AsteroidData& a : d.asteroids)
            {
                if (!NextSlot(r, last, GameWorld::AsteroidCapacity, a.slot))
                    break;
                a.transform = r.Place("an asteroid's place");
                a.body = ReadBody(r, bodies);
            }

            MatchStatistics& statistics = d.statistics;
            // At least the build-up entry: the steps always write to the last one.
            statistics.waves.resize(static_cast<size_t>(
                r.I32(1, static_cast<int32_t>(JournalLimits::MaxWaves) + 1, "the wave statistics")));
            for (WaveStatistics& s : statistics.waves)
            {
                if (r.Failed())
                    break;
                s.wave = r.I32(0, IntMax, "a wave's statistics");
                s.startStep = r.I64(0, JournalLimits::MaxStep, "a wave's statistics");
                s.lives = r.I32(IntMin, IntMax, "a wave's statistics");
                s.coinsHeld = r.F32("a wave's statistics");
                s.coinsEarned = r.F32("a wave's statistics");
                s.coinsSpent = r.F32("a wave's statistics");
                s.coinsRefunded = r.F32("a wave's statistics");
                s.shipsReleased = r.I32(0, IntMax, "a wave's statistics");
                s.shipsDestroyed = r.I32(0, IntMax, "a wave's statistics");
                s.shipsReachedCore = r.I32(0, IntMax, "a wave's statistics");
            }
            statistics.towers.resize(static_cast<size_t>(
                r.Count(static_cast<int>(JournalLimits::MaxCommands), "the tower statistics")));
            for (TowerStatistics& s : statistics.towers)
            {
                if (r.Failed())
                    break;
                s.kind = r.I32(TowerKind::None, TowerKindCount - 1, "a tower's statistics");
                s.level = r.I32(1, 3, "a tower's statistics");
                s.cell = r.Cell("a tower's statistics");
                s.builtStep = r.I64(0, JournalLimits::MaxStep, "a tower's statistics");
                s.sold = r.Bool("a tower's statistics");
                s.shots = r.I32(0, IntMax, "a tower's statistics");
                s.hits = r.I32(0, IntMax, "a tower's statistics");
                s.kills = r.I32(0, IntMax, "a tower's statistics");
                s.damage = r.F32("a tower's statistics");
            }
            const int lines = static_cast<int>(statistics.towers.size());
            auto lineOk = [&](int line) { return line >= -1 && line < lines; };
            if (!lineOk(d.selectedTower.statistics))
                r.Fail("the selected tower's statistics line is out of range");
            for (const auto& [towerSlot, tower] : d.towers)
            {
                if (!lineOk(tower.statistics))
                    r.Fail("a tower's statistics line is out of range");
            }
            for (const BulletData& b : d.bullets)
            {
                if (!lineOk(b.tower))
                    r.Fail("a bullet's tower is out of range");
            }

            const int64_t maxStep = JournalLimits::MaxStep;
            d.pending.resize(static_cast<size_t>(r.Count(static_cast<int>(JournalLimits::MaxCommands), "the pending commands")));
            int64_t previous = d.stepCount;
            for (TimedCommand& timed : d.pending)
            {
                if (r.Failed())
                    break;
                timed = ReadCommand(r, previous, maxStep);
                previous = timed.step;
            }
            Journal& journal = d.journal;
            journal.settings = d.settings;
            journal.commands.resize(static_cast<size_t>(r.Count(static_cast<int>(JournalLimits::MaxCommands), "the journal")));
            previous = 0;
            for (TimedCommand& timed : journal.commands)
            {
                if (r.Failed())
                    break;
                timed = ReadCommand(r, previous, d.stepCount);
                previous = timed.step;
            }
            journal.waves.resize(static_cast<size_t>(r.Count(static_cast<int>(JournalLimits::MaxWaves), "the journal's waves")));
            previous = 0;
            int wave = 0;
            for (WaveMark& mark : journal.waves)
            {
                if (r.Failed())
                    break;
                mark.wave = r.I32(wave + 1, wave + 1, "a journal's wave");
                mark.step = r.I64(previous, d.stepCount, "a journal's wave step");
                mark.hash = r.U64();
                wave = mark.wave;
                previous = mark.step;
            }
            journal.ended = r.Bool("the journal's end");
            journal.endStep = r.I64(0, d.stepCount, "the journal's end");
            journal.endHash = r.U64();
            journal.result = static_cast<MatchOutcome>(r.I32(0, static_cast<int32_t>(MatchOutcome::Lost), "the journal's end"));
            if (!r.Failed() && !r.AtEnd())
                r.Fail("bytes after the end");

            // Every body once: its place in the list is a permutation of 0 ... bodies - 1.
            if (!r.Failed())
            {
                std::vector<char> seen(static_cast<size_t>(bodies), 0);
                int count = 0;
                auto mark = [&](const BodyData& body) {
                    if (body.order < bodies && !seen[static_cast<size_t>(body.order)])
                    {
                        seen[static_cast<size_t>(body.order)] = 1;
                        ++count;
                    }
                };
                for (const PortalData& p : d.portals)
                    mark(p.body);
                for (const ShipData& s : d.ships)
                    mark(s.body);
                for (const BulletData& b : d.bullets)
                    mark(b.body);
                for (const AsteroidData& a : d.asteroids)
                    mark(a.body);
                const size_t records = d.portals.size() + d.ships.size() + d.bullets.size() + d.asteroids.size();
                if (count != bodies || records != static_cast<size_t>(bodies))
                    r.Fail("the bodies' order is damaged");
            }
            if (r.Failed())
            {
                error = r.Why();
                return false;
            }
            return true;
        }
    }

    bool Match::LoadSnapshot(std::string_view bytes, std::string& error)
    {
        SnapshotData d;
        if (!ReadSnapshot(bytes, *m_context.pResources, d, error))
            return false;

        Reset();
        m_stepCount = d.stepCount;
        static_cast<GameWorldValues&>(m_world) = d.values;
        m_world.camera.transform = d.cameraTransform;
        m_world.camera.fieldOfView = d.fieldOfView;
        m_world.core.transform = d.coreTransform;
        PutBody(m_world.core.physics, &m_world.core, d.coreBody);
        m_world.random.SetState(d.random);
        m_flow.m_winCondition = d.winCondition;
        m_flow.m_bossSpawned = d.bossSpawned;
        m_flow.m_outcome = d.outcome;

        // Each new body goes to the head of the engine's list: the last in the list first.
        struct Placed
        {
            int kind;
            size_t index;
        };
        std::vector<Placed> byOrder(d.portals.size() + d.ships.size() + d.bullets.size() + d.asteroids.size());
        for (size_t i = 0; i < d.portals.size(); ++i)
            byOrder[static_cast<size_t>(d.portals[i].body.order)] = {0, i};
        for (size_t i = 0; i < d.ships.size(); ++i)
            byOrder[static_cast<size_t>(d.ships[i].body.order)] = {1, i};
        for (size_t i = 0; i < d.bullets.size(); ++i)
            byOrder[static_cast<size_t>(d.bullets[i].body.order)] = {2, i};
        for (size_t i = 0; i < d.asteroids.size(); ++i)
            byOrder[static_cast<size_t>(d.asteroids[i].body.order)] = {3, i};
        PhysicsEngine* pPhysics = m_context.pPhysics;
        const Resources& resources = *m_context.pResources;
        for (size_t k = byOrder.size(); k-- > 0;)
        {
            const Placed placed = byOrder[k];
            if (placed.kind == 0)
            {
                const PortalData& p = d.portals[placed.index];
                Handle<Portal> h = m_world.portals.AddAt(p.slot, pPhysics);
                h->transform = p.transform;
                PutBody(h->physics, &*h, p.body);
                h->waveInterval = p.waveInterval;
                h->waveTimer = p.waveTimer;
                h->shipsToSpawn = p.shipsToSpawn;
                h->spawnInterval = p.spawnInterval;
                h->spawnTimer = p.spawnTimer;
                h->controlsWaves = p.controlsWaves;
                h->chanceNormal = p.chanceNormal;
                h->chanceTank = p.chanceTank;
                h->chanceScout = p.chanceScout;
            }
            else if (placed.kind == 1)
            {
                const ShipData& s = d.ships[placed.index];
                Handle<Ship> h = m_world.ships.AddAt(s.slot, pPhysics);
                h->transform = s.transform;
                PutBody(h->physics, &*h, s.body);
                h->meshId = ShipMesh(resources, s.model);
                h->maxHealth = s.maxHealth;
                h->health = s.health;
                h->steering = s.steering;
                h->isBoss = s.isBoss;
            }
            else if (placed.kind == 2)
            {
                const BulletData& b = d.bullets[placed.index];
                Handle<Bullet> h = m_world.bullets.AddAt(b.slot, pPhysics);
                h->transform = b.transform;
                PutBody(h->physics, &*h, b.body);
                h->damage = b.damage;
                h->lifetime = b.lifetime;
                h->sourceKind = b.sourceKind;
                h->tower = b.tower;
                h->lastDrawnPosition = b.lastDrawnPosition;
            }
            else
            {
                const AsteroidData& a = d.asteroids[placed.index];
                Handle<Asteroid> h = m_world.asteroids.AddAt(a.slot, pPhysics);
                h->transform = a.transform;
                PutBody(h->physics, &*h, a.body);
            }
        }
        for (const auto& [slot, tower] : d.towers)
        {
            Handle<Tower> h = m_world.towers.AddAt(slot);
            const int64_t id = h->id;
            *h = tower;
            h->id = id;
        }

        m_shop.m_placingKind = d.placingKind;
        m_shop.m_selectedTowerCell = d.selectedCell;
        m_shop.m_selectedTower = d.selectedTower;
        m_world.statistics = std::move(d.statistics);
        m_commands = std::move(d.pending);
        m_commands.reserve(CommandReserve);
        m_nextCommand = 0;
        m_journal = std::move(d.journal);
        m_journal.commands.reserve(CommandReserve);
        m_journal.waves.reserve(WaveReserve);
        if (m_flow.m_outcome == MatchOutcome::Running)
            m_context.pAudio->Play(m_context.pResources->musicSound, MusicVolume, true);
        return true;
    }
}
