#pragma once

#include "Journal.h"

#include <cstddef>
#include <memory>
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
    // A jump goes from the nearest keyframe at or before the wave when it is closer than the
    // match as it stands, else on from the match, else from the start. Keyframes are taken as
    // play passes each wave's start, and by a second match that plays the whole journal ahead
    // on a thread of its own (Begin starts it), so a jump far ahead need not wait for the steps
    // between; TakeKeyframe and RestoreKeyframe are the one place they come from.
    class ReplayPlayback
    {
    public:
        ReplayPlayback();
        ~ReplayPlayback();
        ReplayPlayback(const ReplayPlayback&) = delete;
        ReplayPlayback& operator=(const ReplayPlayback&) = delete;

        // Starts the journal's match on match (reset first) with every recorded command scheduled,
        // and the scan that takes the keyframes ahead unless told not to (stopping one of an
        // earlier journal).
        void Begin(const Journal& journal, Match& match, bool scanAhead = true);
        // Waits until the scan has played the whole journal (tests and benchmarks).
        void WaitForScan();
        const Journal& GetJournal() const { return m_journal; }

        // A step is left before the journal's end.
        bool IsStepDue(const Match& match) const;
        // One step, when due; notes a wave that began in it. False at the journal's end.
        bool Step(Match& match);
        // The match has come to the journal's end with the recorded state, step and outcome.
        bool EndMatchesRecording(const Match& match) const;
        // The first recorded wave the match was found to start otherwise (another step or state,
        // or not at all), by play or by the scan ahead; 0 while none is known. At the journal's
        // end, an end not as recorded counts against the last wave begun.
        int GetFirstDifferingWave(const Match& match);

        // The recorded waves, 1 to GetWaveCount(), in the order they began.
        int GetWaveCount() const { return static_cast<int>(m_journal.waves.size()); }
        // Puts the match just after the step in which wave began, as recorded. False with the
        // reason for a wave the journal never reached or a match that did not get there.
        bool JumpToWave(Match& match, int wave, std::string& why);
        // Steps run by the last jump (0 when it went to a keyframe that was exactly there).
        int64_t GetLastJumpSteps() const { return m_lastJumpSteps; }
        size_t GetKeyframeCount() const;

    private:
        // A keyframe is a snapshot of the whole match (Match::SaveSnapshot).
        static bool TakeKeyframe(const Match& match, std::string& out);
        static bool RestoreKeyframe(Match& match, std::string_view bytes);
        // Starts the match over from the journal's settings with every command scheduled.
        void Restart(Match& match);
        void NoteWaves(const Match& match);
        // Compares the waves played so far with the recorded ones.
        void CheckWaves(const Match& match);
        void NoteDifference(int wave);
        // The scan's keyframes into m_keyframes where none is yet.
        void TakeScanned();
        void StopScan();

        class Scan;
        std::unique_ptr<Scan> m_scan;

        Journal m_journal;
        // One per recorded wave, at its start; empty where none was taken.
        std::vector<std::string> m_keyframes;
        int64_t m_lastJumpSteps = 0;
        size_t m_checkedWaves = 0;
        int m_firstDifference = 0;
    };
}
