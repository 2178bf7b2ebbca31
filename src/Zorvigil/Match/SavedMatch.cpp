/*
 * Writes and reads a saved-match file, restores a match from it, and keeps such a file up to date
 * while a match runs. The file is a header line with the format version, then three
 * length-prefixed sections: the journal so far, the commands still queued, and a keyframe snapshot
 * with its step. ParseSavedMatch checks the layout and its limits. SavedMatchRestore then loads
 * the keyframe, schedules the commands again and steps up to the saved step, where the state hash
 * and the journal's command count must agree with the file. MatchKeeper decides when to save and
 * hands the text to a writer, sharing the keyframe string rather than copying it for each save.
 */
#include "SavedMatch.h"

#include "Match.h"

#include "Engine/Core/ConsoleText.h"
#include "Engine/Core/Log.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Zorva
{
    namespace
    {
        constexpr std::string_view Header = "zorvigil-saved-match";
        // A header line longer than this, or one with no line break, is rejected before any word
        // is split off it.
        constexpr size_t MaxHeaderLine = 64;

        std::string Hex(uint64_t value)
        {
            // Sixteen zero-padded hex digits plus the terminator fit in 20 bytes; 255 becomes
            // "00000000000000ff".
            char text[20];
            std::snprintf(text, sizeof text, "%016" PRIx64, value);
            return text;
        }

        // One short line of words at `at`, which moves past its line break.
        bool ReadHeaderLine(std::string_view bytes, size_t& at, std::string_view (&words)[3], size_t& count)
        {
            // A line of exactly MaxHeaderLine bytes passes and one more byte fails. `at` moves
            // past the line even if a fourth word later fails it, but every caller gives up on
            // false.
            const size_t end = bytes.find('\n', at);
            if (end == std::string_view::npos || end - at > MaxHeaderLine)
                return false;
            std::string_view line = bytes.substr(at, end - at);
            at = end + 1;
            count = 0;
            // Words split on single spaces, so a doubled or leading space gives an empty word. A
            // trailing space ends the loop with no extra word: "a " counts one. An empty line
            // gives count 0 and true.
            while (!line.empty())
            {
                const size_t space = line.find(' ');
                if (count == 3)
                    return false;
                words[count++] = line.substr(0, space);
                line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
            }
            return true;
        }

        bool ParseNumber(std::string_view word, int64_t max, int64_t& out)
        {
            const char* end = word.data() + word.size();
            const auto [ptr, ec] = std::from_chars(word.data(), end, out);
            // The whole word must be digits within range, so "12x", "", "-1" and any value above
            // max fail.
            return !word.empty() && ec == std::errc() && ptr == end && out >= 0 && out <= max;
        }

        // "NAME BYTES" (or "NAME STEP BYTES" with a step) and then that many bytes.
        bool ReadSection(std::string_view bytes, size_t& at, std::string_view name, int64_t* pStep,
                         std::string_view& body, std::string& why)
        {
            std::string_view words[3];
            size_t count = 0;
            // The size is always the last word, which is words[1] without a step and words[2] with
            // one.
            const size_t wanted = pStep != nullptr ? 3 : 2;
            int64_t size = 0;
            if (!ReadHeaderLine(bytes, at, words, count) || count != wanted || words[0] != name ||
                (pStep != nullptr && !ParseNumber(words[1], JournalLimits::MaxStep, *pStep)) ||
                !ParseNumber(words[count - 1], static_cast<int64_t>(SavedMatchLimits::MaxFileBytes), size))
            {
                why = "expected \"" + std::string(name) + " ...\"";
                return false;
            }
            // ReadHeaderLine leaves `at` at most bytes.size(), so this subtraction cannot wrap.
            // For "pending 10\n", at least 10 bytes must follow the line.
            if (static_cast<size_t>(size) > bytes.size() - at)
            {
                why = "cut short in its " + std::string(name);
                return false;
            }
            body = bytes.substr(at, static_cast<size_t>(size));
            at += static_cast<size_t>(size);
            return true;
        }

        std::string WriteScript(const std::vector<TimedCommand>& commands)
        {
            std::string text;
            for (const TimedCommand& timed : commands)
                text += std::to_string(timed.step) + " " + FormatCommand(timed.command) + "\n";
            return text;
        }
    }

    SavedMatch KeepMatch(const Match& match, int64_t keyframeStep, const std::string& keyframe)
    {
        SavedMatch saved;
        saved.journal = match.GetJournal();
        // The journal is closed at the current step and hash with the outcome still Running, which
        // is the only outcome ParseSavedMatch accepts. Save passes an empty keyframe here and
        // supplies the shared one later.
        saved.journal.ended = true;
        saved.journal.endStep = match.GetStepCount();
        saved.journal.endHash = match.StateHash();
        saved.journal.result = MatchOutcome::Running;
        saved.pending = match.GetPendingCommands();
        saved.keyframeStep = keyframeStep;
        saved.keyframe = keyframe;
        return saved;
    }

    namespace
    {
        std::string FormatSavedMatch(const Journal& journalSoFar, const std::vector<TimedCommand>& queued,
                                     int64_t keyframeStep, std::string_view keyframe)
        {
            const std::string journal = WriteJournal(journalSoFar);
            const std::string pending = WriteScript(queued);
            std::string text;
            // The 128 bytes are headroom for the four header lines around the three bodies.
            text.reserve(128 + journal.size() + pending.size() + keyframe.size());
            text += std::string(Header) + " " + std::to_string(SavedMatch::FormatVersion) + "\n";
            text += "journal " + std::to_string(journal.size()) + "\n" + journal;
            text += "pending " + std::to_string(pending.size()) + "\n" + pending;
            text += "keyframe " + std::to_string(keyframeStep) + " " + std::to_string(keyframe.size()) + "\n";
            text += keyframe;
            return text;
        }
    }

    std::string WriteSavedMatch(const SavedMatch& saved)
    {
        return FormatSavedMatch(saved.journal, saved.pending, saved.keyframeStep, saved.keyframe);
    }

    bool ParseSavedMatch(std::string_view bytes, SavedMatch& out, std::string& why)
    {
        if (bytes.size() > SavedMatchLimits::MaxFileBytes)
        {
            why = "larger than " + std::to_string(SavedMatchLimits::MaxFileBytes) + " bytes";
            return false;
        }
        size_t at = 0;
        std::string_view words[3];
        size_t count = 0;
        if (!ReadHeaderLine(bytes, at, words, count) || count != 2 || words[0] != Header)
        {
            why = "not a saved match";
            return false;
        }
        // The version is compared as text, so a leading zero such as "01" is a mismatch.
        if (words[1] != std::to_string(SavedMatch::FormatVersion))
        {
            why = "format version " + ConsoleQuote(words[1]) + "; this game reads version " +
                  std::to_string(SavedMatch::FormatVersion);
            return false;
        }

        SavedMatch saved;
        std::string_view journal;
        std::string_view pending;
        std::string_view keyframe;
        std::string sectionWhy;
        // ReadSection writes its reason straight into why; the later checks use sectionWhy so they
        // can put their section's name in front of it.
        if (!ReadSection(bytes, at, "journal", nullptr, journal, why) ||
            !ReadSection(bytes, at, "pending", nullptr, pending, why) ||
            !ReadSection(bytes, at, "keyframe", &saved.keyframeStep, keyframe, why))
            return false;
        // The keyframe is the last section, so any byte after it fails the file.
        if (at != bytes.size())
        {
            why = "bytes after the keyframe";
            return false;
        }
        if (!ParseJournal(journal, saved.journal, sectionWhy))
        {
            why = "its journal: " + sectionWhy;
            return false;
        }
        if (saved.journal.result != MatchOutcome::Running)
        {
            why = "its match has ended";
            return false;
        }
        if (!ParseScript(pending, saved.pending, sectionWhy))
        {
            why = "its pending commands: " + sectionWhy;
            return false;
        }
        const int64_t savedStep = saved.journal.endStep;
        // Pending commands must not fall before the saved step and must come in non-decreasing
        // step order: steps 5, 5, 7 pass, while 7 then 5 fails.
        for (size_t i = 0; i < saved.pending.size(); ++i)
        {
            if (saved.pending[i].step < savedStep || (i > 0 && saved.pending[i].step < saved.pending[i - 1].step))
            {
                why = "a pending command at step " + std::to_string(saved.pending[i].step) + " is out of order";
                return false;
            }
        }
        if (saved.keyframeStep > savedStep)
        {
            why = "the keyframe at step " + std::to_string(saved.keyframeStep) + " does not lead to step " +
                  std::to_string(savedStep);
            return false;
        }
        // A keyframe too far behind would make a restore step through too long a tail;
        // MatchKeeper::Save takes a fresh keyframe before the tail grows past this limit.
        if (savedStep - saved.keyframeStep > SavedMatchLimits::MaxTailSteps)
        {
            why = "its keyframe is " + std::to_string(savedStep - saved.keyframeStep) +
                  " steps before the saved step; the game leaves at most " +
                  std::to_string(SavedMatchLimits::MaxTailSteps);
            return false;
        }
        saved.keyframe.assign(keyframe.data(), keyframe.size());
        // out is assigned only once every check has passed, so a failed parse leaves it as it was.
        out = std::move(saved);
        return true;
    }

    bool SavedMatchRestore::Begin(const SavedMatch& saved, Match& match, std::string& why)
    {
        m_keyframeStep = saved.keyframeStep;
        m_endStep = saved.journal.endStep;
        m_endHash = saved.journal.endHash;
        // At the end the restored match's journal must hold exactly this many commands: those in
        // the snapshot's journal plus those the replayed steps add.
        m_commands = saved.journal.commands.size();
        std::string snapshotWhy;
        if (!match.LoadSnapshot(saved.keyframe, snapshotWhy))
        {
            Fail(match, "its keyframe: " + snapshotWhy, why);
            return false;
        }
        const MatchSettings& settings = match.GetSettings();
        // A snapshot that loads must also sit at the recorded keyframe step and come from a match
        // with the journal's win condition, portals and seed.
        if (match.GetStepCount() != saved.keyframeStep || settings.winCondition != saved.journal.settings.winCondition ||
            settings.portalLocations != saved.journal.settings.portalLocations ||
            settings.seed != saved.journal.settings.seed)
        {
            Fail(match, "its keyframe is not of its journal's match", why);
            return false;
        }

        // The keyframe's queue was applied since, or is still queued: both are in the file.
        match.ClearPendingCommands();
        for (const TimedCommand& timed : saved.journal.commands)
        {
            // The comparison uses >=, so a command recorded at the keyframe's own step is
            // scheduled again along with every later one.
            if (timed.step >= saved.keyframeStep)
                match.Schedule(timed.step, timed.command);
        }
        for (const TimedCommand& timed : saved.pending)
            match.Schedule(timed.step, timed.command);
        return true;
    }

    SavedMatchRestore::Progress SavedMatchRestore::StepOnce(Match& match, std::string& why)
    {
        // While short of the saved step, Step returning false means the match ended too early.
        if (match.GetStepCount() < m_endStep && !match.Step())
            return Fail(match,
                        "its match ended at step " + std::to_string(match.GetStepCount()) +
                            ", before the step it was saved at",
                        why);
        if (match.GetStepCount() < m_endStep)
            return Progress::Playing;
        // The hash is checked once the saved step is reached; the command count only after the
        // hash agrees.
        const uint64_t hash = match.StateHash();
        if (hash != m_endHash)
            return Fail(match,
                        "restored to state=" + Hex(hash) + " at step " + std::to_string(m_endStep) +
                            ", saved with state=" + Hex(m_endHash),
                        why);
        if (match.GetJournal().commands.size() != m_commands)
            return Fail(match, "its journal does not match its keyframe", why);
        return Progress::Done;
    }

    SavedMatchRestore::Progress SavedMatchRestore::Fail(Match& match, const std::string& reason, std::string& why)
    {
        // Resetting on failure means no half-restored match is left behind.
        match.Reset();
        why = reason;
        return Progress::Failed;
    }

    float SavedMatchRestore::Fraction(const Match& match) const
    {
        // A keyframe at (or past) the saved step needs no steps, and returning 1 here avoids
        // dividing by zero. With the keyframe at 100, the end at 300 and the match at 200, the
        // result is 0.5.
        if (m_endStep <= m_keyframeStep)
            return 1.0f;
        return static_cast<float>(match.GetStepCount() - m_keyframeStep) /
               static_cast<float>(m_endStep - m_keyframeStep);
    }

    bool RestoreSavedMatch(const SavedMatch& saved, Match& match, std::string& why)
    {
        SavedMatchRestore restore;
        // Success requires both Begin and Advance, and Advance must report Done.
        return restore.Begin(saved, match, why) &&
               restore.Advance(match, [] { return true; }, why) == SavedMatchRestore::Progress::Done;
    }

    bool SetAsideSavedMatch(const std::string& path, std::string& moved, std::string& why)
    {
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        // The file moves to "PATH.bad-STAMP", then to "PATH.bad-STAMP-2" and so on up to -100 when
        // a name is taken. With the error_code overload, an exists() that fails returns false and
        // that name is tried.
        const std::string base = path + ".bad-" + stamp;
        std::error_code error;
        for (int n = 1; n <= 100; ++n)
        {
            moved = n == 1 ? base : base + "-" + std::to_string(n);
            if (std::filesystem::exists(moved, error))
                continue;
            if (std::rename(path.c_str(), moved.c_str()) == 0)
                return true;
            why = std::strerror(errno);
            return false;
        }
        why = "too many set-aside files named " + base;
        return false;
    }

    // [SECTION] The keeper

    void MatchKeeper::TakeKeyframe(const Match& match)
    {
        // Each keyframe goes into a new string, so a writer still holding the previous one keeps
        // it intact.
        auto pKeyframe = std::make_shared<std::string>();
        if (!match.SaveSnapshot(*pKeyframe))
        {
            m_pKeyframe.reset();
            // -1 is read as "no keyframe" by Save and AfterSteps; m_keyframeWave keeps its old
            // value.
            m_keyframeStep = -1;
            return;
        }
        m_pKeyframe = std::move(pKeyframe);
        m_keyframeStep = match.GetStepCount();
        m_keyframeWave = match.GetWorld().wave;
    }

    void MatchKeeper::Begin(const Match& match)
    {
        m_active = true;
        m_pKeyframe.reset();
        m_keyframeStep = -1;
        m_savedStep = -1;
        // A newly begun match is written at once with a keyframe of its own.
        Save(match, true);
    }

    void MatchKeeper::Adopt(const SavedMatch& saved, const Match& match)
    {
        m_active = true;
        m_pKeyframe = std::make_shared<const std::string>(saved.keyframe);
        m_keyframeStep = saved.keyframeStep;
        // The saved state counts as already written, so AfterSteps rewrites nothing until the wave
        // changes, KeyframeSteps pass or a command is added.
        m_keyframeWave = match.GetWorld().wave;
        m_savedCommands = match.GetJournal().commands.size();
        m_savedStep = match.GetStepCount();
    }

    void MatchKeeper::AfterSteps(const Match& match)
    {
        if (!m_active || match.GetOutcome() != MatchOutcome::Running)
            return;
        // A new keyframe is due when none exists, when the wave has changed since the last one, or
        // when KeyframeSteps have passed. Failing that, the file is rewritten only when commands
        // have been added, still relying on the older keyframe.
        const bool keyframeDue = m_keyframeStep < 0 || match.GetWorld().wave != m_keyframeWave ||
                                 match.GetStepCount() - m_keyframeStep >= KeyframeSteps;
        if (keyframeDue)
            Save(match, true);
        else if (match.GetJournal().commands.size() != m_savedCommands)
            Save(match, false);
    }

    bool MatchKeeper::Save(const Match& match, bool freshKeyframe)
    {
        if (!m_active || m_path.empty() || match.GetOutcome() != MatchOutcome::Running)
            return false;
        const int64_t step = match.GetStepCount();
        // Even without a fresh request, a keyframe is taken once the tail would go beyond
        // MaxTailSteps, which is the point at which ParseSavedMatch would reject the file.
        if (freshKeyframe || m_keyframeStep < 0 || step - m_keyframeStep > SavedMatchLimits::MaxTailSteps)
            TakeKeyframe(match);
        if (m_keyframeStep < 0)
        {
            LogError(nullptr, "Saved match: cannot take a snapshot of the match at step %" PRId64, step);
            return false;
        }
        m_savedCommands = match.GetJournal().commands.size();
        m_savedStep = step;

        // What the writer needs, copied here: the match steps on while the file is written.
        struct Kept
        {
            SavedMatch saved; // all but the keyframe, which is shared
            std::shared_ptr<const std::string> pKeyframe;
            int wave = 0;
        };
        auto pKept = std::make_shared<Kept>();
        // The journal and queue are copied at this step; the keyframe is shared by pointer, not
        // copied.
        pKept->saved = KeepMatch(match, m_keyframeStep, std::string());
        pKept->pKeyframe = m_pKeyframe;
        pKept->wave = match.GetWorld().wave;
        m_writer.Write(
            m_path,
            [pKept] {
                const SavedMatch& saved = pKept->saved;
                return FormatSavedMatch(saved.journal, saved.pending, saved.keyframeStep, *pKept->pKeyframe);
            },
            [this, pKept, path = m_path](FileWrite result, const std::string& why) {
                // Every attempt is reported, and only a completed write is logged.
                m_report.Attempted(path, result, why);
                if (result == FileWrite::Written)
                    Log(nullptr, "Saved the match at step %" PRId64 " (wave %d)", pKept->saved.SavedStep(), pKept->wave);
            });
        return true;
    }

    void MatchKeeper::Clear()
    {
        // The keeper becomes inactive first, so AfterSteps and Save stop producing writes.
        m_active = false;
        m_pKeyframe.reset();
        m_keyframeStep = -1;
        m_savedStep = -1;
        if (m_path.empty())
            return;
        // A save still on its way must not bring the file back.
        m_writer.Cancel(m_path);
        std::error_code error;
        // Passing an error_code keeps a missing file or a failed remove from throwing.
        std::filesystem::remove(m_path, error);
    }
}
