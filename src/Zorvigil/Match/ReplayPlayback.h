#pragma once

#include "Journal.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Zorva
{
    class Match;

    // Plays a journal's match again on a Match, step by step, exactly as it was recorded (the
    // recorded commands at their steps), and puts it at the start of any recorded wave. Takes
    // no commands of its own: nothing but the journal decides the match.
    //
    // A jump goes forward from the match as it stands, and back from the nearest keyframe at
    // or before the wave, or else from the start. Keyframes are taken as play passes each
    // wave's start; TakeKeyframe and RestoreKeyframe are the one place they come from.
    class ReplayPlayback
    {
    public:
        // Starts the journal's match on match (reset first) with every recorded command scheduled.
        void Begin(const Journal& journal, Match& match);
        const Journal& GetJournal() const { return m_journal; }

        // A step is left before the journal's end.
        bool IsStepDue(const Match& match) const;
        // One step, when due; notes a wave that began in it. False at the journal's end.
        bool Step(Match& match);
        // The match has come to the journal's end with the recorded state, step and outcome.
        bool EndMatchesRecording(const Match& match) const;

        // The recorded waves, 1 to GetWaveCount(), in the order they began.
        int GetWaveCount() const { return static_cast<int>(m_journal.waves.size()); }
        // Puts the match just after the step in which wave began, as recorded. False with the
        // reason for a wave the journal never reached or a match that did not get there.
        bool JumpToWave(Match& match, int wave, std::string& why);
        // Steps run by the last jump (0 when it went to a keyframe that was exactly there).
        int64_t GetLastJumpSteps() const { return m_lastJumpSteps; }
        size_t GetKeyframeCount() const;

    private:
        // Keyframes need a snapshot of the whole match; until one exists, TakeKeyframe keeps
        // nothing and every jump back re-simulates from the start.
        static bool TakeKeyframe(const Match& match, std::string& out);
        static bool RestoreKeyframe(Match& match, std::string_view bytes);
        // Starts the match over from the journal's settings with every command scheduled.
        void Restart(Match& match);
        void NoteWaves(const Match& match);

        Journal m_journal;
        // One per recorded wave, at its start; empty where none was taken.
        std::vector<std::string> m_keyframes;
        int64_t m_lastJumpSteps = 0;
    };
}
