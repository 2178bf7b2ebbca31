/*
 * Runs one match from start to end and keeps the command queue, the step counter and the journal.
 * Start seeds the generator, builds the asteroids and portals and opens a fresh journal. Submit
 * and Schedule only queue commands; each Step applies the due ones through the shop, then runs the
 * flush, the physics, the flow's rules and the five systems. The systems, the flow and the shop
 * are all built from one context that points at m_world, so they share the world's state.
 * m_nextCommand marks the first unapplied entry of m_commands, and m_commandsInOrder says whether
 * the entries from there on still need sorting.
 */
#include "Match.h"

#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/Entities/MapGrid.h"
#include "Zorvigil/Systems/TargetChoice.h"

#include "Engine/AudioEngine.h"
#include "Engine/Physics/PhysicsEngine.h"

#include <algorithm>

namespace Zorva
{
    // Members initialize in declaration order, not list order. m_world comes before m_context,
    // which holds its address, and the context comes before everything built from it.
    Match::Match(PhysicsEngine* pPhysics, AudioEngine* pAudio, const Resources* pResources)
        : m_world(pPhysics),
          m_context(pPhysics, pAudio, &m_world, pResources),
          m_portalController(m_context),
          m_shipSystem(m_context),
          m_towerSystem(m_context),
          m_bulletSystem(m_context),
          m_asteroidSystem(m_context),
          m_flow(m_context),
          m_shop(m_context)
    {
        m_commands.reserve(CommandReserve);
    }

    void Match::Start(const MatchSettings& settings)
    {
        m_world.FlushRemoved();
        // The generator is seeded before the asteroids and portals are made, so every later draw
        // follows from settings.seed.
        m_world.random.Seed(settings.seed);
        // The first statistics entry starts from the coins and lives the world holds at this
        // point.
        m_world.statistics.Reset(m_world.coins, m_world.lives);
        m_flow.Start(settings);
        m_world.core.Init(glm::vec3(0.0f));
        m_asteroidSystem.SpawnAsteroids(settings.winCondition);
        CreatePortals(settings.portalLocations);
        // The journal is replaced as a whole, and GetSettings reads the settings back from it.
        m_journal = Journal();
        m_journal.settings = settings;
        // Grown only past what a long match needs, never in an ordinary step.
        m_journal.commands.reserve(CommandReserve);
        m_journal.waves.reserve(WaveReserve);
        m_context.pAudio->Play(m_context.pResources->musicSound, MusicVolume, true);
    }

    void Match::CreatePortals(int portalLocations)
    {
        for (int bit = 0; bit < PortalPlaceCount; ++bit)
        {
            // Each set bit below PortalPlaceCount makes one portal at that place. For example,
            // mask 0b101 makes portals at places 0 and 2, with ordinals 1 and 2.
            if ((portalLocations & (1 << bit)) == 0)
                continue;
            Handle<Portal> newPortal = m_world.portals.Add(m_context.pPhysics);
            // A failed Add stops the loop and keeps the portals already made.
            if (!newPortal.IsValid())
                return;
            // The first portal created gets ordinal 1 and with it the wave timing.
            newPortal->Init(PortalPlace(bit), m_world.portals.Count());
        }
    }

    void Match::StopSounds()
    {
        AudioEngine* pAudio = m_context.pAudio;
        pAudio->Stop(m_context.pResources->musicSound);
        pAudio->Stop(m_context.pResources->nextWaveSound);
        pAudio->Stop(m_context.pResources->explosionSound);
        pAudio->Stop(m_context.pResources->towerBuildSound);
    }

    void Match::Reset()
    {
        StopSounds();
        m_shop.Reset();
        // The cursor indexes m_commands, so it goes back to 0 whenever the vector is emptied, and
        // the order flag goes back to true with it.
        m_commands.clear();
        m_nextCommand = 0;
        m_commandsInOrder = true;
        m_flow.Reset();
        m_stepCount = 0;
        m_world.Reset();
        m_journal = Journal();
    }

    void Match::Schedule(int64_t step, const PlayerCommand& command)
    {
        // Appended as it comes; one due before the last queued leaves the queue to be sorted
        // once, by the next step, so a script's lines in any order cost no more than one sort.
        const int64_t due = std::max(step, m_stepCount);
        // When nothing is left unapplied, no order can be broken, so the flag stays as it is.
        if (m_nextCommand < m_commands.size() && due < m_commands.back().step)
            m_commandsInOrder = false;
        m_commands.push_back(TimedCommand{due, command});
    }

    void Match::SortCommands(std::vector<TimedCommand>::iterator first, std::vector<TimedCommand>::iterator last)
    {
        // Stable: commands of one step keep the order they came in.
        std::stable_sort(first, last, [](const TimedCommand& a, const TimedCommand& b) { return a.step < b.step; });
    }

    std::vector<TimedCommand> Match::GetPendingCommands() const
    {
        // The sort runs on a copy, so this stays const. The stable sort gives the same order
        // ApplyCommands will use.
        std::vector<TimedCommand> pending(m_commands.begin() + static_cast<std::ptrdiff_t>(m_nextCommand), m_commands.end());
        if (!m_commandsInOrder)
            SortCommands(pending.begin(), pending.end());
        return pending;
    }

    void Match::ClearPendingCommands()
    {
        m_commands.clear();
        m_nextCommand = 0;
        m_commandsInOrder = true;
    }

    bool Match::HasPendingCommand(PlayerCommand::Type type) const
    {
        // Checks every unapplied command, whatever its step.
        for (size_t i = m_nextCommand; i < m_commands.size(); ++i)
        {
            if (m_commands[i].command.type == type)
                return true;
        }
        return false;
    }

    void Match::ApplyCommands()
    {
        if (!m_commandsInOrder)
        {
            SortCommands(m_commands.begin() + static_cast<std::ptrdiff_t>(m_nextCommand), m_commands.end());
            m_commandsInOrder = true;
        }
        // The tail is sorted, so the loop stops at the first command due after the current step.
        while (m_nextCommand < m_commands.size() && m_commands[m_nextCommand].step <= m_stepCount)
        {
            const PlayerCommand command = m_commands[m_nextCommand++].command;
            // Each command taken from the queue is journaled under the current step, whatever the
            // shop then does with it.
            m_journal.commands.push_back(TimedCommand{m_stepCount, command});
            m_shop.Apply(command, m_stepCount);
        }
        // Once everything queued has been applied the queue starts over: it never grows with the
        // match, and no step copies what waits.
        if (m_nextCommand == m_commands.size())
        {
            m_commands.clear();
            m_nextCommand = 0;
        }
    }

    bool Match::Step()
    {
        if (m_flow.HasEnded())
            return false;
        // Commands go in before the flush and the physics, so what they add takes part in this
        // step.
        ApplyCommands();
        // Clearing the events here leaves only this step's events for readers after Step returns.
        m_world.events.Clear();
        m_world.FlushRemoved();
        m_context.pPhysics->Update(StepSeconds, 0);
        // On the step the match ends, the commands and the physics have already run, but the
        // systems do not run and the step count does not advance.
        if (!m_flow.Update())
            return false;

        // The wave is taken before the systems run, so a change made by any system is seen below.
        const int wave = m_world.wave;
        for (ISystem* pSystem : GetSystems())
            pSystem->Run(StepSeconds);
        // The count rises before the statistics, so a wave that starts in the 300th step (count
        // 299 to 300) records step 300.
        m_stepCount += 1;

        WaveStatistics& current = m_world.statistics.Current();
        current.lives = m_world.ShownLives();
        current.coinsHeld = m_world.coins;
        if (m_world.wave != wave)
        {
            current.startStep = m_stepCount;
            // The hash is taken after the systems, from the same state that a StateHash call after
            // Step would see.
            m_journal.waves.push_back(WaveMark{m_world.wave, m_stepCount, StateHash()});
        }
        return true;
    }

    std::array<ISystem*, 5> Match::GetSystems()
    {
        return {&m_portalController, &m_bulletSystem, &m_towerSystem, &m_shipSystem, &m_asteroidSystem};
    }

    const Ship* Match::CurrentTarget(const Tower& tower)
    {
        // Uses the range of the tower's first stats entry.
        return ChooseTarget(m_world, tower, tower.stats[0].range);
    }

    const Journal& Match::FinishJournal()
    {
        // Each call overwrites the end fields with the state at that moment.
        m_journal.ended = true;
        m_journal.endStep = m_stepCount;
        m_journal.endHash = StateHash();
        m_journal.result = GetOutcome();
        return m_journal;
    }

    MatchResults Match::GetResults() const
    {
        // The first four fields are set in order: wave, coins, total coins and towers placed.
        MatchResults results{m_world.wave, m_world.coins, m_world.totalCoins, m_world.towersPlaced};
        // coinsEarned is summed over every wave entry, including the build-up entry.
        for (const WaveStatistics& wave : m_world.statistics.waves)
            results.coinsEarned += wave.coinsEarned;
        results.lives = m_world.ShownLives();
        results.bossReachedCore = m_world.bossReachedCore;
        return results;
    }
}
