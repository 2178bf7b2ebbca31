/*
 * Replays a recorded journal into a match and checks it against the record. It resets and starts
 * the match with the journal's settings, schedules every recorded command at its step, then steps
 * until the recorded end. After each step, new wave marks (step and state hash) are compared in
 * order with the recorded ones, and at the end the step count, state hash and outcome are
 * compared. The first difference is returned as a ReplayCheck with a readable description; a
 * default ReplayCheck is returned when everything agrees.
 */
#include "Replay.h"

#include "Match.h"

#include <cinttypes>
#include <cstdio>

namespace Zorva
{
    namespace
    {
        std::string Hex(uint64_t value)
        {
            char text[20];
            // "%016" pads to 16 hex digits, which the 20-byte buffer holds along with the
            // terminator.
            std::snprintf(text, sizeof text, "%016" PRIx64, value);
            return text;
        }

        ReplayCheck Differs(int wave, std::string what)
        {
            ReplayCheck check;
            check.matches = false;
            check.wave = wave;
            check.what = std::move(what);
            return check;
        }
    }

    bool ReplayStepDue(const Journal& journal, const Match& match)
    {
        // Steps are due below endStep. At endStep, one more step is allowed only if the journal
        // ended with an outcome while the match is still running; for example, endStep 500 with a
        // recorded win lets the match step again until it decides.
        return match.GetStepCount() < journal.endStep ||
               (match.GetStepCount() == journal.endStep && journal.result != MatchOutcome::Running &&
                match.GetOutcome() == MatchOutcome::Running);
    }

    ReplayCheck ReplayJournal(const Journal& journal, Match& match)
    {
        match.Reset();
        match.Start(journal.settings);
        for (const TimedCommand& timed : journal.commands)
            match.Schedule(timed.step, timed.command);

        const std::vector<WaveMark>& recorded = journal.waves;
        size_t compared = 0;
        while (ReplayStepDue(journal, match))
        {
            const bool stepped = match.Step();
            const std::vector<WaveMark>& played = match.GetJournal().waves;
            // compared carries over between steps, so each played wave mark is checked once
            // against the recorded mark at the same index.
            for (; compared < played.size(); ++compared)
            {
                const WaveMark& now = played[compared];
                if (compared >= recorded.size())
                    return Differs(now.wave, "wave " + std::to_string(now.wave) + " began at step " +
                                                 std::to_string(now.step) + ", which the journal never reached");
                const WaveMark& then = recorded[compared];
                if (now.step != then.step || now.hash != then.hash)
                    return Differs(then.wave, "wave " + std::to_string(then.wave) + " began at step " +
                                                  std::to_string(now.step) + " with state=" + Hex(now.hash) +
                                                  ", recorded at step " + std::to_string(then.step) +
                                                  " with state=" + Hex(then.hash));
            }
            // A step that reports false ends the loop; the checks below then report whatever is
            // still unmatched.
            if (!stepped)
                break;
        }
        // A recorded wave the replay never reached.
        if (compared < recorded.size())
            return Differs(recorded[compared].wave, "wave " + std::to_string(recorded[compared].wave) +
                                                        " never began (recorded at step " +
                                                        std::to_string(recorded[compared].step) + ")");

        const uint64_t hash = match.StateHash();
        // Differences at the end pass wave 0, since they belong to no single wave.
        if (match.GetStepCount() != journal.endStep || hash != journal.endHash || match.GetOutcome() != journal.result)
            return Differs(0, std::string("the end differs: step ") + std::to_string(match.GetStepCount()) +
                                  " state=" + Hex(hash) + " result=" + OutcomeName(match.GetOutcome()) +
                                  ", recorded step " + std::to_string(journal.endStep) + " state=" +
                                  Hex(journal.endHash) + " result=" + OutcomeName(journal.result));
        return ReplayCheck();
    }
}
