// A match's whole simulation as bytes, and back: the match's field list, written and read with
// the binary archive (BinaryArchive.h).
//
// [SECTION] Bytes out
// [SECTION] Bytes in
// [SECTION] The records
// [SECTION] The whole match
// [SECTION] Saving
// [SECTION] Loading

#include "Match.h"

#include "BinaryArchive.h"

#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/Entities/TargetPriority.h"
#include "Zorvigil/Entities/TowerKinds.h"

#include "Engine/AudioEngine.h"
#include "Engine/Physics/PhysicsEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <unordered_map>

namespace Zorva
{
    namespace
    {
        constexpr char Magic[8] = {'Z', 'V', 'S', 'N', 'A', 'P', '\n', '\0'};
        // 2: the towers' target priorities (in the towers, their statistics and the commands).
        // A match where none was ever chosen is written as version 1, byte for byte as before;
        // version 1 reads with every tower on Nearest.
        constexpr int32_t SnapshotVersion = 2;
        constexpr int32_t OldestSnapshotVersion = 1;
        // A full world (every pool at capacity) takes about 2 MB.
        constexpr size_t MaxSnapshotBytes = 32u << 20;
        // Far past any place, speed or sum a match reaches; keeps every later conversion to a
        // grid cell or a pixel within an int.
        constexpr float MaxMagnitude = 1.0e9f;
        constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();
        constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
        constexpr int CellReach = JournalLimits::MaxCellReach;

        // The pools, in the order of the snapshot; every record but a tower has a body.
        enum class RecordKind
        {
            Portal,
            Ship,
            Tower,
            Bullet,
            Asteroid,
        };

        // What a field function is handed: read-only when saving, written when loading.
        template <class Archive, class T>
        using In = ArchiveField<Archive, T>;

        // [SECTION] Bytes out

        // Every field as it lies in memory, and a body's place in the engine's list.
        class Writer : public BinaryWriter
        {
        public:
            // order: the bodies' places in the engine's list; a body not in it (the core) is 0.
            Writer(std::string& out, const std::unordered_map<const PhysicsObject*, int>& order, int32_t version)
                : BinaryWriter(out), m_order(order), m_version(version)
            {
            }

            template <typename T, typename... Checks>
            void operator()(const T& value, const Checks&...)
            {
                Put(value);
            }
            template <typename E, typename... Checks>
            void Enum(const E& value, const Checks&...)
            {
                Raw(static_cast<int32_t>(value));
            }
            // A body's setting through its getter; the reader goes through the setter.
            template <typename Get, typename Set, typename... Checks>
            void Prop(const PhysicsObject& body, Get get, Set, const Checks&...)
            {
                Put((body.*get)());
            }
            void Order(const PhysicsObject& body, int)
            {
                const auto it = m_order.find(&body);
                Raw(static_cast<int32_t>(it != m_order.end() ? it->second : 0));
            }
            // Whether the fields added in `version` are written.
            bool Since(int32_t version) const { return m_version >= version; }
            void Line(int, const char*) {}
            void CheckLines(int) {}

            using BinaryWriter::Put;
            void Put(const Transform& t) { PutFloats(*this, t); }
            void Put(GridCell cell)
            {
                Raw(static_cast<int32_t>(cell.x));
                Raw(static_cast<int32_t>(cell.y));
            }

        private:
            const std::unordered_map<const PhysicsObject*, int>& m_order;
            int32_t m_version;
        };

        // [SECTION] Bytes in

        // Records read while checking go to one scratch record per kind, outside every pool.
        struct ScratchRecords
        {
            Portal portal{nullptr};
            Ship ship{nullptr};
            Tower tower;
            Bullet bullet{nullptr};
            Asteroid asteroid{nullptr};
        };

        // A record in the snapshot: its pool, slot and place in the engine's list.
        struct PlacedRecord
        {
            RecordKind kind;
            int slot;
            int order;
        };

        // Every read checks what it reads (BinaryReader). A snapshot is read twice: first into
        // scratch records, checking everything, then (only when all of it passed) into the
        // match's own records, made beforehand in the engine's order.
        class Reader : public BinaryReader
        {
        public:
            // pScratch: the first reading; null: the second, into the pools.
            Reader(std::string_view bytes, ScratchRecords* pScratch)
                : BinaryReader(bytes, MaxMagnitude), m_pScratch(pScratch)
            {
            }

            // Whether the snapshot being read has the fields added in `version`.
            bool Since(int32_t version) const { return m_version >= version; }
            void SetVersion(int32_t version) { m_version = version; }

            using BinaryReader::operator();
            void operator()(Transform& t, const char* what)
            {
                (*this)(t.position, what);
                (*this)(t.rotation, what);
                (*this)(t.scale, what);
            }
            void operator()(GridCell& cell, const char* what)
            {
                (*this)(cell.x, -CellReach, CellReach, what);
                (*this)(cell.y, -CellReach, CellReach, what);
            }
            template <typename E>
            void Enum(E& value, int32_t min, int32_t max, const char* what)
            {
                value = static_cast<E>(InRange(min, max, what));
            }
            template <typename Get, typename Set, typename... Checks>
            void Prop(PhysicsObject& body, Get get, Set set, const Checks&... checks)
            {
                std::decay_t<decltype((body.*get)())> value{};
                (*this)(value, checks...);
                (body.*set)(value);
            }
            void Order(PhysicsObject&, int bodies) { (*this)(m_order, 0, std::max(0, bodies - 1), "a body's place"); }

            // A statistics line, checked once the lines are read.
            void Line(int line, const char* why) { m_lines.push_back({line, why}); }
            void CheckLines(int lines)
            {
                for (const auto& [line, why] : m_lines)
                    Require(line >= -1 && line < lines, why);
            }

            // A count of at most max records still to come.
            int Count(int max, const char* what) { return InRange(0, max, what); }
            // Slots strictly rising: no slot twice, none past the pool.
            bool NextSlot(int& last, int capacity, int& slot)
            {
                slot = InRange(0, capacity - 1, "a slot");
                if (!Failed() && slot <= last)
                    return Fail("slot " + std::to_string(slot) + " comes twice or out of order");
                last = slot;
                return !Failed();
            }

            // The record a slot's fields go to.
            template <typename T, int Capacity>
            T& Record(ArrayPool<T, Capacity>& pool, int slot)
            {
                if (m_pScratch == nullptr)
                    return *pool.Get(slot);
                if constexpr (std::is_same_v<T, Portal>)
                    return m_pScratch->portal;
                else if constexpr (std::is_same_v<T, Ship>)
                    return m_pScratch->ship;
                else if constexpr (std::is_same_v<T, Tower>)
                    return m_pScratch->tower;
                else if constexpr (std::is_same_v<T, Bullet>)
                    return m_pScratch->bullet;
                else
                    return m_pScratch->asteroid;
            }
            // Called after each record's fields: the body's place is the last one read.
            void Placed(RecordKind kind, int slot) { m_placed.push_back({kind, slot, m_order}); }
            const std::vector<PlacedRecord>& GetPlaced() const { return m_placed; }

        private:
            int32_t m_version = SnapshotVersion;
            ScratchRecords* m_pScratch;
            int m_order = 0;
            std::vector<std::pair<int, const char*>> m_lines;
            std::vector<PlacedRecord> m_placed;
        };

        // [SECTION] The records

        // A field the picture once kept in the match: written as it used to start, read (and
        // checked) and dropped, so saved matches of either kind still load.
        template <class Archive, class T, class... Checks>
        void Unused(Archive& ar, T value, const Checks&... checks)
        {
            ar(value, checks...);
        }

        // A body as the next step finds it. Its neighbours, flags and rings are not kept: the step
        // rebuilds them before anything reads them. Its place in the engine's list comes last.
        template <class Archive>
        void BodyFields(Archive& ar, In<Archive, PhysicsObject>& body, int bodies)
        {
            using P = PhysicsObject;
            ar.Prop(body, &P::GetPosition, &P::SetPosition, "a body's position");
            ar.Prop(body, &P::GetPreviousPosition, &P::SetPreviousPosition, "a body's position");
            ar.Prop(body, &P::GetVelocity, &P::SetVelocity, "a body's velocity");
            ar.Prop(body, &P::GetForce, &P::SetForce, "a body's force");
            ar.Prop(body, &P::GetRadius, &P::SetRadius, "a body's radius");
            ar.Prop(body, &P::GetMass, &P::SetMass, "a body's mass");
            ar.Prop(body, &P::GetCategory, &P::SetCategory);
            ar.Prop(body, &P::GetMask, &P::SetMask);
            ar.Order(body, bodies);
        }

        // A record on the map: where it is drawn, then its body.
        template <class Archive, class Record>
        void PlaceAndBody(Archive& ar, Record& record, int bodies, const char* place)
        {
            ar(record.transform, place);
            BodyFields(ar, record.physics, bodies);
        }

        template <class Archive>
        void PortalFields(Archive& ar, In<Archive, Portal>& p, int bodies)
        {
            PlaceAndBody(ar, p, bodies, "a portal's place");
            ar(p.waveInterval, "a portal's timing");
            ar(p.waveTimer, "a portal's timing");
            ar(p.shipsToSpawn, 0, IntMax, "a portal's ships");
            ar(p.spawnInterval, "a portal's timing");
            ar(p.spawnTimer, "a portal's timing");
            ar(p.controlsWaves, "a portal");
            ar(p.chanceNormal, "a portal's chances");
            ar(p.chanceTank, "a portal's chances");
            ar(p.chanceScout, "a portal's chances");
        }

        // The mesh is kept as the model it shows, so a snapshot never names a mesh this game lacks.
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

        template <class Archive>
        void ShipFields(Archive& ar, In<Archive, Ship>& s, int bodies, const Resources& resources)
        {
            PlaceAndBody(ar, s, bodies, "a ship's place");
            int32_t model = 0;
            if constexpr (Archive::Saving)
                model = ShipModel(resources, s.meshId);
            ar(model, 0, 2, "a ship's model");
            if constexpr (!Archive::Saving)
                s.meshId = ShipMesh(resources, model);
            ar(s.maxHealth, "a ship's health");
            ar(s.health, "a ship's health");
            ar(s.steering.force, "a ship's steering");
            ar(s.steering.target, "a ship's steering");
            ar(s.steering.maxSpeed, "a ship's steering");
            ar(s.steering.maxForce, "a ship's steering");
            for (auto& point : s.steering.waypoints)
                ar(point, "a ship's route");
            ar(s.steering.waypointIndex, 0, 2, "a ship's waypoint");
            ar(s.isBoss, "a ship");
        }

        // The mesh follows from the kind, so a snapshot never names a mesh this game lacks.
        // anyKind: the shop's selected tower may be none.
        template <class Archive>
        void TowerFields(Archive& ar, In<Archive, Tower>& t, const Resources& resources, bool anyKind)
        {
            ar(t.transform, "a tower's place");
            ar(t.gridCell, "a tower's cell");
            ar(t.kind, anyKind ? TowerKind::None : TowerKind::None + 1, TowerKindCount - 1, "a tower's kind");
            if constexpr (!Archive::Saving)
                t.meshId = static_cast<int>(resources.*TowerKindOrArcher(t.kind).gunModel);
            Unused(ar, glm::vec4(1.0f), "a tower's colour");
            for (auto& s : t.stats)
            {
                ar(s.fireInterval, "a tower's figures");
                ar(s.cooldown, "a tower's figures");
                ar(s.range, "a tower's figures");
                ar(s.damage, "a tower's figures");
            }
            ar(t.aim, "a tower's aim");
            ar(t.level, 1, 3, "a tower's level");
            ar(t.upgradeCostLevel2, "a tower's price");
            ar(t.upgradeCostLevel3, "a tower's price");
            ar(t.selected, "a tower's selection");
            // Checked against the statistics once they are read.
            ar(t.statistics, -1, IntMax - 1, "a tower's statistics line");
            Unused(ar, false, "a tower's pulse");
            Unused(ar, 1.0f, "a tower's brightness");
            if (ar.Since(2))
                ar(t.targetPriority, 0, TargetPriorityCount - 1, "a tower's target priority");
        }

        template <class Archive>
        void BulletFields(Archive& ar, In<Archive, Bullet>& b, int bodies)
        {
            PlaceAndBody(ar, b, bodies, "a bullet's place");
            ar(b.damage, "a bullet's damage");
            ar(b.lifetime, "a bullet's lifetime");
            ar(b.sourceKind, TowerKind::None, TowerKindCount - 1, "a bullet's kind");
            ar(b.tower, -1, IntMax, "a bullet's tower");
            Unused(ar, glm::vec3(0.0f), "a bullet's place");
        }

        template <class Archive>
        void AsteroidFields(Archive& ar, In<Archive, Asteroid>& a, int bodies)
        {
            PlaceAndBody(ar, a, bodies, "an asteroid's place");
        }

        template <class Archive>
        void CommandFields(Archive& ar, In<Archive, TimedCommand>& timed, int64_t minStep, int64_t maxStep)
        {
            ar(timed.step, minStep, maxStep, "a command's step");
            const PlayerCommand::Type last = ar.Since(2) ? PlayerCommand::Type::Target : PlayerCommand::Type::Cancel;
            ar.Enum(timed.command.type, 0, static_cast<int32_t>(last), "a command");
            ar(timed.command.kind, TowerKind::None, TowerKindCount - 1, "a command's tower kind");
            ar(timed.command.cell, "a command's cell");
            ar(timed.command.keepPlacing, "a command");
            if (ar.Since(2))
                ar(timed.command.priority, 0, TargetPriorityCount - 1, "a command's target priority");
        }

        template <class Archive>
        void WaveStatisticsFields(Archive& ar, In<Archive, WaveStatistics>& s)
        {
            ar(s.wave, 0, IntMax, "a wave's statistics");
            ar(s.startStep, 0, JournalLimits::MaxStep, "a wave's statistics");
            ar(s.lives, IntMin, IntMax, "a wave's statistics");
            ar(s.coinsHeld, "a wave's statistics");
            ar(s.coinsEarned, "a wave's statistics");
            ar(s.coinsSpent, "a wave's statistics");
            ar(s.coinsRefunded, "a wave's statistics");
            ar(s.shipsReleased, 0, IntMax, "a wave's statistics");
            ar(s.shipsDestroyed, 0, IntMax, "a wave's statistics");
            ar(s.shipsReachedCore, 0, IntMax, "a wave's statistics");
        }

        template <class Archive>
        void TowerStatisticsFields(Archive& ar, In<Archive, TowerStatistics>& s)
        {
            ar(s.kind, TowerKind::None, TowerKindCount - 1, "a tower's statistics");
            ar(s.level, 1, 3, "a tower's statistics");
            ar(s.cell, "a tower's statistics");
            ar(s.builtStep, 0, JournalLimits::MaxStep, "a tower's statistics");
            ar(s.sold, "a tower's statistics");
            ar(s.shots, 0, IntMax, "a tower's statistics");
            ar(s.hits, 0, IntMax, "a tower's statistics");
            ar(s.kills, 0, IntMax, "a tower's statistics");
            ar(s.damage, "a tower's statistics");
            if (ar.Since(2))
                ar(s.targetPriority, 0, TargetPriorityCount - 1, "a tower's statistics");
        }

        // A list as its length, then its entries. A length outside min ... max is refused.
        template <class T, class Each>
        void List(Writer& ar, const std::vector<T>& list, int32_t, int32_t, const char*, Each each)
        {
            ar(static_cast<int32_t>(list.size()));
            for (const T& entry : list)
                each(entry);
        }

        template <class T, class Each>
        void List(Reader& ar, std::vector<T>& list, int32_t min, int32_t max, const char* what, Each each)
        {
            int32_t count = 0;
            ar(count, min, max, what);
            list.resize(static_cast<size_t>(count));
            for (T& entry : list)
            {
                if (ar.Failed())
                    break;
                each(entry);
            }
        }

        // A pool's live records in slot order: their count, then each one's slot and fields. A
        // pool's count still holds the records removed since the last flush; those are left out
        // (the next step's flush would destroy them before anything reads them).
        template <class T, int Capacity, class Fields>
        void Records(Writer& ar, ArrayPool<T, Capacity>& pool, RecordKind, const char*, Fields fields)
        {
            int32_t live = 0;
            for (Handle<T> h : pool)
            {
                (void)h;
                ++live;
            }
            ar(live);
            for (Handle<T> h : pool)
            {
                ar(static_cast<int32_t>(h.Index()));
                fields(static_cast<const T&>(*h));
            }
        }

        template <class T, int Capacity, class Fields>
        void Records(Reader& ar, ArrayPool<T, Capacity>& pool, RecordKind kind, const char* what, Fields fields)
        {
            const int count = ar.Count(Capacity, what);
            int last = -1;
            for (int i = 0; i < count; ++i)
            {
                int slot = 0;
                if (!ar.NextSlot(last, Capacity, slot))
                    break;
                // The waves hand out ships to portals 0 ... n-1.
                if (kind == RecordKind::Portal && slot != i)
                {
                    ar.Fail("the portals do not fill the first slots");
                    break;
                }
                fields(ar.Record(pool, slot));
                ar.Placed(kind, slot);
            }
        }

        // [SECTION] The whole match

        // Where each part of the match lives: the match itself when saving and on the second
        // reading, a scratch copy on the first.
        template <class Archive>
        struct MatchParts
        {
            In<Archive, MatchSettings>& settings;
            In<Archive, int64_t>& stepCount;
            In<Archive, GameWorldValues>& values;
            In<Archive, Core>& core;
            In<Archive, MatchRandom::State>& random;
            In<Archive, int>& winCondition;
            In<Archive, bool>& bossSpawned;
            In<Archive, MatchOutcome>& outcome;
            In<Archive, int>& placingKind;
            In<Archive, GridCell>& selectedCell;
            In<Archive, Tower>& selectedTower;
            In<Archive, int>& bodies;
            // The pools; the first reading leaves them alone.
            GameWorld& world;
            In<Archive, MatchStatistics>& statistics;
            In<Archive, std::vector<TimedCommand>>& pending;
            In<Archive, Journal>& journal;
        };

        template <class Archive>
        void MatchFields(Archive& ar, const MatchParts<Archive>& m, const Resources& resources)
        {
            ar(m.settings.winCondition, 1, MatchLength::Endless, "the match length");
            ar.Require(FindMatchLength(m.settings.winCondition) != nullptr, "the match length is out of range");
            ar(m.settings.portalLocations, 0, 255, "the portal places");
            ar(m.settings.seed);
            ar(m.stepCount, 0, JournalLimits::MaxStep, "the step");

            auto& v = m.values;
            ar(v.coins, "the coins");
            ar(v.lives, IntMin, IntMax, "the lives");
            ar(v.wave, 0, static_cast<int32_t>(JournalLimits::MaxWaves), "the wave");
            Unused(ar, glm::vec3(0.0f), "the camera shake");
            Unused(ar, 0.0f, "the camera shake");
            Unused(ar, int32_t(0), 0, 1000000, "the camera shake");
            Unused(ar, 10.0f, "the camera shake");
            ar(v.totalCoins, "the coins");
            ar(v.towersPlaced, 0, IntMax, "the towers placed");
            ar(v.kills, 0, IntMax, "the kills");
            ar(v.shots, 0, IntMax, "the shots");
            ar(v.archerPrice, "a price");
            ar(v.canonPrice, "a price");
            Transform camera;
            camera.position = glm::vec3(0.0f, 900.0f, 450.0f);
            Unused(ar, camera, "the camera");
            Unused(ar, 45.0f, "the camera");
            ar(m.core.transform, "the core");
            BodyFields(ar, m.core.physics, 1);
            for (auto& word : m.random.words)
                ar(word);
            ar(m.random.front, 0, MatchRandom::StateWords - 1, "the generator");

            ar(m.winCondition, 1, MatchLength::Endless, "the match length");
            ar.Require(FindMatchLength(m.winCondition) != nullptr, "the match length is out of range");
            ar(m.bossSpawned, "the boss");
            ar.Enum(m.outcome, 0, static_cast<int32_t>(MatchOutcome::Lost), "the outcome");
            ar(m.placingKind, TowerKind::None, TowerKindCount - 1, "the kind being placed");
            ar(m.selectedCell, "the selected cell");
            TowerFields(ar, m.selectedTower, resources, true);
            ar.Line(m.selectedTower.statistics, "the selected tower's statistics line is out of range");

            ar(m.bodies, 0, GameWorld::BodyCapacity, "the bodies");
            const int bodies = m.bodies;
            GameWorld& w = m.world;
            Records(ar, w.portals, RecordKind::Portal, "the portals", [&](auto& p) { PortalFields(ar, p, bodies); });
            Records(ar, w.ships, RecordKind::Ship, "the ships", [&](auto& s) { ShipFields(ar, s, bodies, resources); });
            Records(ar, w.towers, RecordKind::Tower, "the towers", [&](auto& t) {
                TowerFields(ar, t, resources, false);
                ar.Line(t.statistics, "a tower's statistics line is out of range");
            });
            Records(ar, w.bullets, RecordKind::Bullet, "the bullets", [&](auto& b) {
                BulletFields(ar, b, bodies);
                ar.Line(b.tower, "a bullet's tower is out of range");
            });
            Records(ar, w.asteroids, RecordKind::Asteroid, "the asteroids", [&](auto& a) { AsteroidFields(ar, a, bodies); });

            // At least the build-up entry: the steps always write to the last one.
            const int32_t maxWaves = static_cast<int32_t>(JournalLimits::MaxWaves);
            const int32_t maxCommands = static_cast<int32_t>(JournalLimits::MaxCommands);
            List(ar, m.statistics.waves, 1, maxWaves + 1, "the wave statistics",
                 [&](auto& s) { WaveStatisticsFields(ar, s); });
            List(ar, m.statistics.towers, 0, maxCommands, "the tower statistics",
                 [&](auto& s) { TowerStatisticsFields(ar, s); });
            ar.CheckLines(static_cast<int>(m.statistics.towers.size()));

            int64_t previous = m.stepCount;
            List(ar, m.pending, 0, maxCommands, "the pending commands", [&](auto& timed) {
                CommandFields(ar, timed, previous, JournalLimits::MaxStep);
                previous = timed.step;
            });
            previous = 0;
            List(ar, m.journal.commands, 0, maxCommands, "the journal", [&](auto& timed) {
                CommandFields(ar, timed, previous, m.stepCount);
                previous = timed.step;
            });
            previous = 0;
            int wave = 0;
            List(ar, m.journal.waves, 0, maxWaves, "the journal's waves", [&](auto& mark) {
                ar(mark.wave, wave + 1, wave + 1, "a journal's wave");
                ar(mark.step, previous, m.stepCount, "a journal's wave step");
                ar(mark.hash);
                wave = mark.wave;
                previous = mark.step;
            });
            ar(m.journal.ended, "the journal's end");
            ar(m.journal.endStep, 0, m.stepCount, "the journal's end");
            ar(m.journal.endHash);
            ar.Enum(m.journal.result, 0, static_cast<int32_t>(MatchOutcome::Lost), "the journal's end");
        }
    }

    // [SECTION] Saving

    namespace
    {
        bool ChoseAPriority(const std::vector<TimedCommand>& commands)
        {
            return std::any_of(commands.begin(), commands.end(), [](const TimedCommand& timed) {
                return timed.command.type == PlayerCommand::Type::Target;
            });
        }

        // The oldest version that holds everything: 1 until a priority is chosen.
        int32_t VersionFor(GameWorld& w, const Tower& selected, const std::vector<TimedCommand>& pending,
                           const Journal& journal)
        {
            bool chose = selected.targetPriority != TargetPriority::Nearest || ChoseAPriority(pending) ||
                         ChoseAPriority(journal.commands);
            for (Handle<Tower> tower : w.towers)
                chose = chose || tower->targetPriority != TargetPriority::Nearest;
            for (const TowerStatistics& line : w.statistics.towers)
                chose = chose || line.targetPriority != TargetPriority::Nearest;
            return chose ? SnapshotVersion : OldestSnapshotVersion;
        }
    }

    bool Match::SaveSnapshot(std::string& out) const
    {
        // The pools iterate through handles only; nothing below writes.
        GameWorld& w = const_cast<GameWorld&>(m_world);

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

        out.clear();
        out.reserve(4096 + 160 * order.size() + 160 * static_cast<size_t>(w.towers.Count()));
        out.append(Magic, sizeof Magic);
        const MatchRandom::State random = w.random.GetState();
        const std::vector<TimedCommand> pending = GetPendingCommands();
        const int32_t version = VersionFor(w, m_shop.m_selectedTower, pending, m_journal);
        Writer wr(out, order, version);
        wr.Raw(version);
        wr.Raw(static_cast<int32_t>(m_journal.simulationVersion));
        const MatchParts<Writer> parts{m_journal.settings,
                                       m_stepCount,
                                       w,
                                       w.core,
                                       random,
                                       m_flow.m_winCondition,
                                       m_flow.m_bossSpawned,
                                       m_flow.m_outcome,
                                       m_shop.m_placingKind,
                                       m_shop.m_selectedTowerCell,
                                       m_shop.m_selectedTower,
                                       bodies,
                                       w,
                                       w.statistics,
                                       pending,
                                       m_journal};
        MatchFields(wr, parts, *m_context.pResources);
        return out.size() <= MaxSnapshotBytes;
    }

    // [SECTION] Loading

    namespace
    {
        // Where the first reading puts what a snapshot holds besides the pools' records.
        struct SnapshotData
        {
            MatchSettings settings;
            int64_t stepCount = 0;
            GameWorldValues values;
            Core core{nullptr};
            MatchRandom::State random;
            int winCondition = 0;
            bool bossSpawned = false;
            MatchOutcome outcome = MatchOutcome::Running;
            int placingKind = 0;
            GridCell selectedCell;
            Tower selectedTower;
            int bodies = 0;
            MatchStatistics statistics;
            std::vector<TimedCommand> pending;
            Journal journal;
        };

        // One reading of everything after the magic.
        void ReadSnapshot(Reader& r, const MatchParts<Reader>& parts, const Resources& resources)
        {
            const int32_t version = r.Raw<int32_t>();
            if (!r.Failed() && (version < OldestSnapshotVersion || version > SnapshotVersion))
                r.Fail("snapshot version " + std::to_string(version) + "; this game reads versions " +
                       std::to_string(OldestSnapshotVersion) + " to " + std::to_string(SnapshotVersion));
            r.SetVersion(version);
            const int32_t simulation = r.Raw<int32_t>();
            if (!r.Failed() && simulation != Journal::SimulationVersion)
                r.Fail("simulation version " + std::to_string(simulation) + "; this game plays version " +
                       std::to_string(Journal::SimulationVersion));
            MatchFields(r, parts, resources);
            r.Require(r.AtEnd(), "bytes after the end");
        }

        // Every body once: its place in the list is a permutation of 0 ... bodies - 1.
        void CheckBodies(Reader& r, int bodies)
        {
            if (r.Failed())
                return;
            std::vector<char> seen(static_cast<size_t>(bodies), 0);
            int count = 0;
            int records = 0;
            for (const PlacedRecord& placed : r.GetPlaced())
            {
                if (placed.kind == RecordKind::Tower)
                    continue;
                ++records;
                if (placed.order < bodies && !seen[static_cast<size_t>(placed.order)])
                {
                    seen[static_cast<size_t>(placed.order)] = 1;
                    ++count;
                }
            }
            r.Require(count == bodies && records == bodies, "the bodies' order is damaged");
        }

        // A record of one pool put in its slot, its body at the head of the engine's list.
        template <auto Pool>
        void AddWithBody(GameWorld& world, int slot, PhysicsEngine* pPhysics)
        {
            auto h = (world.*Pool).AddAt(slot, pPhysics);
            h->physics.SetUserData(&*h);
        }

        // By RecordKind; towers have no body.
        constexpr void (*AddRecordWithBody[])(GameWorld&, int, PhysicsEngine*) = {
            &AddWithBody<&GameWorld::portals>, &AddWithBody<&GameWorld::ships>, nullptr,
            &AddWithBody<&GameWorld::bullets>, &AddWithBody<&GameWorld::asteroids>};
    }

    bool Match::LoadSnapshot(std::string_view bytes, std::string& error)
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
        const std::string_view rest = bytes.substr(sizeof Magic);
        const Resources& resources = *m_context.pResources;

        // Everything read and checked before the match is touched.
        SnapshotData d;
        ScratchRecords scratch;
        Reader check(rest, &scratch);
        ReadSnapshot(check,
                     {d.settings, d.stepCount, d.values, d.core, d.random,
                      d.winCondition, d.bossSpawned, d.outcome, d.placingKind, d.selectedCell, d.selectedTower,
                      d.bodies, m_world, d.statistics, d.pending, d.journal},
                     resources);
        CheckBodies(check, d.bodies);
        if (check.Failed())
        {
            error = check.Why();
            return false;
        }

        Reset();
        // Each new body goes to the head of the engine's list: the last in the list first.
        std::vector<const PlacedRecord*> byOrder(static_cast<size_t>(d.bodies), nullptr);
        for (const PlacedRecord& placed : check.GetPlaced())
        {
            if (placed.kind == RecordKind::Tower)
                m_world.towers.AddAt(placed.slot);
            else
                byOrder[static_cast<size_t>(placed.order)] = &placed;
        }
        for (size_t k = byOrder.size(); k-- > 0;)
            AddRecordWithBody[static_cast<size_t>(byOrder[k]->kind)](m_world, byOrder[k]->slot, m_context.pPhysics);
        // The same bytes again, now into the match and the records just made; they passed every
        // check above. The reset left the values that a snapshot does not hold at their defaults.
        MatchRandom::State random;
        int bodies = 0;
        Reader fill(rest, nullptr);
        ReadSnapshot(fill,
                     {m_journal.settings, m_stepCount, m_world, m_world.core, random, m_flow.m_winCondition, m_flow.m_bossSpawned, m_flow.m_outcome,
                      m_shop.m_placingKind, m_shop.m_selectedTowerCell, m_shop.m_selectedTower, bodies, m_world,
                      m_world.statistics, m_commands, m_journal},
                     resources);
        ZORVA_ASSERT(!fill.Failed());
        m_world.core.physics.SetUserData(&m_world.core);
        m_world.random.SetState(random);
        m_commands.reserve(CommandReserve);
        m_nextCommand = 0;
        m_commandsInOrder = false; // as the file has them: sorted before they apply
        m_journal.commands.reserve(CommandReserve);
        m_journal.waves.reserve(WaveReserve);
        if (m_flow.m_outcome == MatchOutcome::Running)
            m_context.pAudio->Play(m_context.pResources->musicSound, MusicVolume, true);
        return true;
    }
}
