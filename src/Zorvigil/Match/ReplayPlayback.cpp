#include "ReplayPlayback.h"

#include "Match.h"
#include "Replay.h"

namespace Zorva
{
    void ReplayPlayback::Begin(const Journal& journal, Match& match)
    {
        m_journal = journal;
        m_keyframes.assign(journal.waves.size(), std::string());
        m_lastJumpSteps = 0;
        Restart(match);
    }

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

    void ReplayPlayback::NoteWaves(const Match& match)
    {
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

        if (match.GetStepCount() > target)
        {
            // Back: from the nearest keyframe at or before the wave, else from the start.
            bool restored = false;
            for (size_t k = index + 1; k-- > 0 && !restored;)
                restored = !m_keyframes[k].empty() && RestoreKeyframe(match, m_keyframes[k]);
            if (!restored)
                Restart(match);
        }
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

    bool ReplayPlayback::TakeKeyframe(const Match&, std::string&)
    {
        return false;
    }

    bool ReplayPlayback::RestoreKeyframe(Match&, std::string_view)
    {
        return false;
    }
}
