#include "ReplayPlayback.h"

#include "Match.h"
#include "Replay.h"

#include "Engine/NullAudioEngine.h"
#include "Engine/Physics/PhysicsEngine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Zorva
{
    // The journal's match played whole on a thread of its own, with its own physics engine and
    // no sound, leaving a keyframe at each recorded wave start it reaches as recorded.
    class ReplayPlayback::Scan
    {
    public:
        Scan(const Journal& journal, const Resources* pResources)
            : m_journal(journal), m_keyframes(journal.waves.size()), m_thread([this, pResources] { Run(pResources); })
        {
        }
        ~Scan()
        {
            m_stop = true;
            m_thread.join();
        }

        void Wait()
        {
            std::unique_lock lock(m_mutex);
            m_doneChanged.wait(lock, [this] { return m_done; });
        }

        // Moves the keyframes taken so far into `keyframes` where it has none.
        void TakeInto(std::vector<std::string>& keyframes)
        {
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i < keyframes.size() && i < m_keyframes.size(); ++i)
                if (keyframes[i].empty() && !m_keyframes[i].empty())
                    keyframes[i] = std::move(m_keyframes[i]);
        }

    private:
        void Run(const Resources* pResources)
        {
            PhysicsEngine physics;
            NullAudioEngine audio;
            Match match(&physics, &audio, pResources);
            match.Start(m_journal.settings);
            for (const TimedCommand& timed : m_journal.commands)
                match.Schedule(timed.step, timed.command);
            size_t noted = 0;
            std::string keyframe;
            bool cut = false; // stopped short of the journal's end for a reason of its own
            while (!m_stop && ReplayStepDue(m_journal, match) && match.Step())
            {
                const std::vector<WaveMark>& played = match.GetJournal().waves;
                if (played.size() == noted)
                    continue;
                noted = played.size();
                const size_t index = noted - 1;
                if (index >= m_journal.waves.size() || played[index].step != m_journal.waves[index].step ||
                    played[index].hash != m_journal.waves[index].hash)
                {
                    std::lock_guard lock(m_mutex);
                    m_differingWave = played[index].wave;
                    break; // left the recording: later keyframes would spread the difference
                }
                if (!match.SaveSnapshot(keyframe))
                {
                    cut = true;
                    break;
                }
                std::lock_guard lock(m_mutex);
                m_keyframes[index] = std::move(keyframe);
                keyframe.clear();
            }
            std::lock_guard lock(m_mutex);
            // A recorded wave the match never began.
            if (!m_stop && !cut && m_differingWave == 0 && match.GetJournal().waves.size() < m_journal.waves.size())
                m_differingWave = m_journal.waves[match.GetJournal().waves.size()].wave;
            m_done = true;
            m_doneChanged.notify_all();
        }

    public:
        // The first wave the scan found otherwise than recorded; 0 for none (yet).
        int DifferingWave()
        {
            std::lock_guard lock(m_mutex);
            return m_differingWave;
        }

    private:
        const Journal m_journal;
        std::mutex m_mutex;
        int m_differingWave = 0;
        std::condition_variable m_doneChanged;
        std::vector<std::string> m_keyframes;
        bool m_done = false;
        std::atomic<bool> m_stop{false};
        std::thread m_thread; // last: it starts once the rest is built
    };

    ReplayPlayback::ReplayPlayback() = default;

    ReplayPlayback::~ReplayPlayback() = default;

    void ReplayPlayback::Begin(const Journal& journal, Match& match, bool scanAhead)
    {
        StopScan();
        m_journal = journal;
        m_keyframes.assign(journal.waves.size(), std::string());
        m_lastJumpSteps = 0;
        m_checkedWaves = 0;
        m_firstDifference = 0;
        Restart(match);
        if (scanAhead)
            m_scan = std::make_unique<Scan>(m_journal, match.GetContext().pResources);
    }

    void ReplayPlayback::WaitForScan()
    {
        if (m_scan)
            m_scan->Wait();
        TakeScanned();
    }

    void ReplayPlayback::TakeScanned()
    {
        if (m_scan)
            m_scan->TakeInto(m_keyframes);
    }

    void ReplayPlayback::StopScan() { m_scan.reset(); }

    void ReplayPlayback::Restart(Match& match)
    {
        match.Reset();
        match.Start(m_journal.settings);
        for (const TimedCommand& timed : m_journal.commands)
            match.Schedule(timed.step, timed.command);
    }

    bool ReplayPlayback::IsStepDue(const Match& match) const
    {
        return ReplayStepDue(m_journal, match);
    }

    bool ReplayPlayback::Step(Match& match)
    {
        if (!IsStepDue(match))
            return false;
        const bool stepped = match.Step();
        NoteWaves(match);
        return stepped;
    }

    bool ReplayPlayback::EndMatchesRecording(const Match& match) const
    {
        return !IsStepDue(match) && match.GetStepCount() == m_journal.endStep &&
               match.GetOutcome() == m_journal.result && match.StateHash() == m_journal.endHash;
    }

    size_t ReplayPlayback::GetKeyframeCount() const
    {
        size_t count = 0;
        for (const std::string& keyframe : m_keyframes)
            count += keyframe.empty() ? 0 : 1;
        return count;
    }

    void ReplayPlayback::NoteDifference(int wave)
    {
        if (wave > 0 && (m_firstDifference == 0 || wave < m_firstDifference))
            m_firstDifference = wave;
    }

    void ReplayPlayback::CheckWaves(const Match& match)
    {
        const std::vector<WaveMark>& played = match.GetJournal().waves;
        const std::vector<WaveMark>& recorded = m_journal.waves;
        // A jump back leaves fewer waves played than checked.
        m_checkedWaves = std::min(m_checkedWaves, played.size());
        for (; m_checkedWaves < played.size(); ++m_checkedWaves)
        {
            const size_t i = m_checkedWaves;
            if (i >= recorded.size() || played[i].step != recorded[i].step || played[i].hash != recorded[i].hash)
                NoteDifference(i < recorded.size() ? recorded[i].wave : played[i].wave);
        }
        // The recorded start of the next wave has passed without it.
        if (m_checkedWaves < recorded.size() && match.GetStepCount() > recorded[m_checkedWaves].step)
            NoteDifference(recorded[m_checkedWaves].wave);
    }

    int ReplayPlayback::GetFirstDifferingWave(const Match& match)
    {
        if (m_scan)
            NoteDifference(m_scan->DifferingWave());
        if (m_firstDifference == 0 && !IsStepDue(match) && !EndMatchesRecording(match))
        {
            // Every wave began as recorded but the end did not come as recorded.
            const std::vector<WaveMark>& played = match.GetJournal().waves;
            NoteDifference(played.empty() ? 1 : played.back().wave);
        }
        return m_firstDifference;
    }

    void ReplayPlayback::NoteWaves(const Match& match)
    {
        CheckWaves(match);
        const std::vector<WaveMark>& played = match.GetJournal().waves;
        if (played.empty())
            return;
        // A step begins one wave at most; only the one that just began is new.
        const size_t index = played.size() - 1;
        if (played[index].step != match.GetStepCount() || index >= m_keyframes.size() || !m_keyframes[index].empty())
            return;
        const WaveMark& recorded = m_journal.waves[index];
        // A keyframe of a match that left the recording would spread the difference.
        if (recorded.step == played[index].step && recorded.hash == played[index].hash)
            TakeKeyframe(match, m_keyframes[index]);
    }

    bool ReplayPlayback::JumpToWave(Match& match, int wave, std::string& why)
    {
        m_lastJumpSteps = 0;
        size_t index = 0;
        while (index < m_journal.waves.size() && m_journal.waves[index].wave != wave)
            ++index;
        if (index == m_journal.waves.size())
        {
            why = "the match never reached wave " + std::to_string(wave);
            return false;
        }
        const int64_t target = m_journal.waves[index].step;

        // The nearest keyframe at or before the wave, when the match does not stand between it
        // and the wave already; else on from the match, or from the start when it is past the wave.
        TakeScanned();
        const int64_t now = match.GetStepCount();
        bool restored = false;
        for (size_t k = index + 1; k-- > 0 && !restored;)
        {
            if (!m_keyframes[k].empty() && (now > target || now < m_journal.waves[k].step))
                restored = RestoreKeyframe(match, m_keyframes[k]);
            if (now <= target && now >= m_journal.waves[k].step)
                break;
        }
        if (!restored && match.GetStepCount() > target)
            Restart(match);
        while (match.GetStepCount() < target && IsStepDue(match))
        {
            match.Step();
            NoteWaves(match);
            ++m_lastJumpSteps;
        }
        if (match.GetStepCount() != target)
        {
            why = "the match did not reach wave " + std::to_string(wave) + " as recorded";
            return false;
        }
        return true;
    }

    bool ReplayPlayback::TakeKeyframe(const Match& match, std::string& out)
    {
        return match.SaveSnapshot(out);
    }

    // The snapshot holds the commands still queued, which are the journal's from there on.
    bool ReplayPlayback::RestoreKeyframe(Match& match, std::string_view bytes)
    {
        std::string why;
        return match.LoadSnapshot(bytes, why);
    }
}
