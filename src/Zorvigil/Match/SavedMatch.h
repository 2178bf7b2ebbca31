#pragma once

#include "Journal.h"

#include "Engine/Core/BackgroundWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zorva
{
    class Match;

    struct SavedMatchLimits
    {
        // The journal's own cap plus a keyframe of full pools, with room.
        static constexpr size_t MaxFileBytes = 48u << 20;
        // The keeper takes a keyframe every KeyframeSteps of match time (and at each wave's
        // start), at the very step it falls due, so no file it writes has a longer tail.
        static constexpr int64_t KeyframeSteps = 10 * 60;
        // A restore plays the steps from the keyframe to the saved step again, a couple of ms
        // each at full pools: a file with a longer tail than the keeper leaves, and a second to
        // spare, is refused unplayed, so none can keep the player waiting.
        static constexpr int64_t MaxTailSteps = KeyframeSteps + 60;
    };

    // A running match kept to be continued: its journal up to the step it was saved at (closed by
    // an end line "result=running" with that step's state hash), the commands queued then, and the
    // newest keyframe, a snapshot of the whole match at an earlier or the same step. Restoring
    // loads the keyframe and plays the journal's commands from there to the saved step.
    //
    //   zorvigil-saved-match 1
    //   journal BYTES        then the journal's text
    //   pending BYTES        then "STEP command" lines
    //   keyframe STEP BYTES  then the snapshot
    struct SavedMatch
    {
        static constexpr int FormatVersion = 1;

        Journal journal;
        std::vector<TimedCommand> pending;
        int64_t keyframeStep = 0;
        std::string keyframe;

        int64_t SavedStep() const { return journal.endStep; }
        // The last wave begun by the saved step (0 before the first).
        int WaveReached() const { return journal.waves.empty() ? 0 : journal.waves.back().wave; }
    };

    // The match as it stands, with the keyframe given (taken at keyframeStep).
    SavedMatch KeepMatch(const Match& match, int64_t keyframeStep, const std::string& keyframe);
    std::string WriteSavedMatch(const SavedMatch& saved);
    // False, with one line of reason, for a file that is damaged, cut short, of another version,
    // too large, or whose keyframe lies after the saved step or more than MaxTailSteps before it.
    // The keyframe's own bytes are checked only when it is loaded.
    bool ParseSavedMatch(std::string_view bytes, SavedMatch& out, std::string& why);
    // Loads the keyframe into match and plays on to the saved step; true when the match then has
    // the very state hash it was saved with. On failure the match is reset.
    bool RestoreSavedMatch(const SavedMatch& saved, Match& match, std::string& why);

    // The same restore a slice at a time, so the game can draw its frames (and show how far it
    // is) while the steps from the keyframe to the saved step play.
    class SavedMatchRestore
    {
    public:
        enum class Progress
        {
            Playing,
            Done,
            Failed
        };

        // Loads the keyframe and queues the saved commands; false (the match reset, `why` set)
        // when the keyframe cannot be loaded or is not of this match.
        bool Begin(const SavedMatch& saved, Match& match, std::string& why);
        // Plays on while `more()` allows (at least one step), up to the saved step, where the
        // state hash is checked. Failed resets the match and sets `why`.
        template <typename More>
        Progress Advance(Match& match, More more, std::string& why)
        {
            do
            {
                const Progress progress = StepOnce(match, why);
                if (progress != Progress::Playing)
                    return progress;
            } while (more());
            return Progress::Playing;
        }
        // How far from the keyframe (0) to the saved step (1).
        float Fraction(const Match& match) const;

    private:
        Progress StepOnce(Match& match, std::string& why);
        Progress Fail(Match& match, const std::string& reason, std::string& why);

        int64_t m_keyframeStep = 0;
        int64_t m_endStep = 0;
        uint64_t m_endHash = 0;
        size_t m_commands = 0;
    };

    // A saved match that cannot be restored is never deleted: it becomes "<path>.bad-<date-time>"
    // (with a number after it when that name is taken). The new name in `moved`.
    bool SetAsideSavedMatch(const std::string& path, std::string& moved, std::string& why);

    // Keeps the running match in its file: a keyframe at every wave's start and every
    // KeyframeSteps of match time, each written at the very step it falls due, and the file
    // written again after every command and whenever the game asks (pause, leaving, closing).
    // The main thread takes the snapshot and copies the journal; formatting, writing, syncing
    // and renaming happen on a writer thread of the keeper's own, so no frame waits for the disk.
    // The file is replaced whole by a rename: a kill at any moment leaves the last whole save.
    class MatchKeeper
    {
    public:
        static constexpr int64_t KeyframeSteps = SavedMatchLimits::KeyframeSteps;

        MatchKeeper() = default;
        MatchKeeper(const MatchKeeper&) = delete;
        MatchKeeper& operator=(const MatchKeeper&) = delete;

        // Empty: nothing is kept (tests, headless matches).
        void SetPath(const std::string& path) { m_path = path; }
        const std::string& GetPath() const { return m_path; }
        // How the file is written (tests slow it down); atomically to the disk unless set.
        void SetWriteFunction(BackgroundWriter::WriteFunction write) { m_writer.SetWriteFunction(std::move(write)); }

        // A new match replaces whatever was kept.
        void Begin(const Match& match);
        // After each step: a due keyframe, or a command applied since the last write.
        void AfterSteps(const Match& match);
        // Hands the match as it stands to the writer; a fresh keyframe makes the next restore
        // instant. False when there is nothing to keep or no snapshot could be taken.
        bool Save(const Match& match, bool freshKeyframe);
        // Returns once every save handed over is on the disk (or has failed): before the file is
        // read, moved or removed.
        void Flush() { m_writer.Flush(); }
        // The match ended (won or lost): nothing to continue.
        void Clear();
        // A match continued from its file: the file's keyframe is the newest.
        void Adopt(const SavedMatch& saved, const Match& match);
        // The step of the last save handed to the writer.
        int64_t GetSavedStep() const { return m_savedStep; }

    private:
        void TakeKeyframe(const Match& match);

        std::string m_path;
        std::shared_ptr<const std::string> m_pKeyframe; // shared with the writes that carry it
        int64_t m_keyframeStep = -1;
        int m_keyframeWave = 0;
        size_t m_savedCommands = 0;
        int64_t m_savedStep = -1;
        bool m_active = false;
        // Used on the writer's thread only.
        WriteReport m_report{"Saved match"};
        // Last: stopped (writing what waits) before the members its jobs use go.
        BackgroundWriter m_writer;
    };
}
