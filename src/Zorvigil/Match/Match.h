#pragma once

#include "Journal.h"
#include "MatchFlow.h"
#include "MatchResults.h"
#include "MatchSettings.h"
#include "PlayerCommand.h"
#include "TowerShop.h"

#include "Zorvigil/Systems/AsteroidSystem.h"
#include "Zorvigil/Systems/BulletSystem.h"
#include "Zorvigil/Systems/PortalController.h"
#include "Zorvigil/Systems/ShipSystem.h"
#include "Zorvigil/Systems/TowerSystem.h"
#include "Zorvigil/Entities/GameWorld.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zorva
{
    class AudioEngine;
    class ISystem;
    class PhysicsEngine;
    struct Resources;

    // One match, headless: the world, the five systems, the rules, the shop, the player's
    // commands and the step counter. Settings and a seed start it, commands go in, Step()
    // advances it by exactly StepSeconds, and its outcome, state hash, statistics, journal and
    // events come out. It never draws and knows nothing of screens; its sounds go through the
    // audio engine it is given (a silent one when headless).
    //
    // The same settings, seed and commands (with the steps they apply at) give the same match,
    // whatever runs it: the game's layer, MatchRun or a test.
    class Match : public CommandSink
    {
    public:
        static constexpr float StepSeconds = 1.0f / 60.0f;

        Match(PhysicsEngine* pPhysics, AudioEngine* pAudio, const Resources* pResources);

        Match(const Match&) = delete;
        Match& operator=(const Match&) = delete;

        // A new match from the settings' length, portals and seed (a running one is reset).
        void Start(const MatchSettings& settings);
        // Back to the state of a freshly constructed match; stops the match's sounds.
        void Reset();

        // [SECTION] Commands

        // Queues a command for the next step, which checks coins, the cell and the tower itself.
        void Submit(const PlayerCommand& command) override { Schedule(m_stepCount, command); }
        // Queues a command for the step numbered step (0 is the first; GetStepCount() the next).
        // A step in the past means the next step.
        void Schedule(int64_t step, const PlayerCommand& command);
        // The step applies the commands due first; tools setting a match up between steps may
        // apply them at once, which is the same as at the start of the next step.
        void ApplyCommands();
        bool HasPendingCommands() const { return m_nextCommand < m_commands.size(); }
        // A command of this type waits for a step (the upgrade menu closes on a pending sale).
        bool HasPendingCommand(PlayerCommand::Type type) const;

        // [SECTION] Steps

        // Advances the match by one step of StepSeconds: the commands due, the pools' flush,
        // the physics step, defeat, victory and the boss, then the systems' updates.
        // False, doing nothing, once the match has ended.
        bool Step();
        int64_t GetStepCount() const { return m_stepCount; }
        MatchOutcome GetOutcome() const { return m_flow.GetOutcome(); }

        // The commands queued and not applied yet, in the order they will apply.
        std::vector<TimedCommand> GetPendingCommands() const;
        void ClearPendingCommands();

        // [SECTION] Snapshots

        // The whole simulation as bytes (MatchSnapshot.cpp): every record in its slot, the
        // bodies in the physics engine's order with their running forces, the generator, the
        // rules' and the shop's state, the statistics, the pending commands and the journal so
        // far. A match that loads them continues exactly as this one would. Only the picture's
        // events are left out. The bytes are in this machine's byte order.
        bool SaveSnapshot(std::string& out) const;
        // Replaces this match by the snapshot's. Damaged, truncated, oversized or hostile bytes
        // (a slot outside its pool, a count past a capacity, a number that is not finite) are
        // refused with one line in error, leaving the match as it was. The match's physics engine
        // must hold no bodies but the match's own.
        bool LoadSnapshot(std::string_view bytes, std::string& error);

        // [SECTION] What comes out

        // FNV-1a hash of the simulation state: counters and every record in slot order. Leaves
        // out the turn of ships and guns (only drawn), entity ids (they depend on what ran
        // before in the process) and the statistics.
        uint64_t StateHash() const;
        const MatchStatistics& GetStatistics() const { return m_world.statistics; }
        const MatchSettings& GetSettings() const { return m_journal.settings; }
        // The match so far; its end line is written by FinishJournal.
        const Journal& GetJournal() const { return m_journal; }
        // Closes the journal with the current step, state and outcome.
        const Journal& FinishJournal();
        MatchResults GetResults() const;

        GameWorld& GetWorld() { return m_world; }
        const GameWorld& GetWorld() const { return m_world; }
        const TowerShop& GetShop() const { return m_shop; }
        const MatchFlow& GetFlow() const { return m_flow; }
        const MatchContext& GetContext() const { return m_context; }
        // The ship the tower would shoot now under its target priority; null with none in range.
        const Ship* CurrentTarget(const Tower& tower);

    private:
        // The five systems in the order they run.
        std::array<ISystem*, 5> GetSystems();

        static constexpr float MusicVolume = 0.5f;
        // Commands a match is expected to hold at once; more only grow the queue.
        static constexpr size_t CommandReserve = 1024;
        static constexpr size_t WaveReserve = 128;

        static void SortCommands(std::vector<TimedCommand>::iterator first, std::vector<TimedCommand>::iterator last);
        void CreatePortals(int portalLocations);
        void StopSounds();

        GameWorld m_world;
        // Shared by the systems, the flow and the shop below.
        MatchContext m_context;
        PortalController m_portalController;
        ShipSystem m_shipSystem;
        TowerSystem m_towerSystem;
        BulletSystem m_bulletSystem;
        AsteroidSystem m_asteroidSystem;
        MatchFlow m_flow;
        TowerShop m_shop;
        // Ordered by step, then as submitted, unless m_commandsInOrder is false: then the
        // commands from m_nextCommand on are sorted before the next step applies any.
        std::vector<TimedCommand> m_commands;
        size_t m_nextCommand = 0;
        bool m_commandsInOrder = true;
        int64_t m_stepCount = 0;
        Journal m_journal;
    };
}
