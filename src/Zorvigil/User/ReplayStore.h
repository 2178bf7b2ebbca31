#pragma once

#include "Zorvigil/Match/Journal.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace Zorva
{
    // One replay file as the replay list shows it. A file that cannot be played has
    // playable == false and the reason in one line; the other figures are then unset.
    struct ReplaySummary
    {
        std::string fileName;
        std::string date; // "2026-12-13 12:34" from the name the game gave it, else empty
        bool kept = false;
        bool playable = false;
        std::string reason;
        int winCondition = 0;
        int portals = 0; // how many portal places were active
        MatchOutcome result = MatchOutcome::Running;
        int waveReached = 0;
        int64_t steps = 0; // the match's length in steps of 1/60 s
        MatchSettings settings; // length, portals and seed: "Play" starts the same match
    };

    // "3 waves", "10 waves", "Endless".
    std::string MatchLengthText(int winCondition);
    // "Won", "Lost", or "Left" for an endless match the player left.
    const char* ReplayResultText(MatchOutcome result);
    // "12:05" (minutes:seconds) or "1:02:05".
    std::string DurationText(int64_t steps);

    // What a replay's text holds, or why it cannot be played.
    ReplaySummary SummarizeReplay(std::string_view text);
    // Reads and parses one replay file within JournalLimits; false with the reason otherwise.
    bool ReadReplay(const std::string& path, Journal& out, std::string& why);

    // The replays folder (UserDataDir()/replays): every match that ended is written there as
    // its journal, named after the local date and time it ended ("replay-20261213-123456.journal").
    // The newest KeepLast are kept; a replay marked "Keep" carries ".kept" in its name
    // ("replay-20261213-123456.kept.journal") and is never pruned, nor is a file the player put
    // there under another name. Every operation is one rename or removal, so a killed game
    // leaves whole files only.
    class ReplayStore
    {
    public:
        static constexpr size_t KeepLast = 20;
        // The list shows at most this many files (the newest names first); the folder is read
        // no further than MaxScanned entries.
        static constexpr size_t MaxListed = 100;
        static constexpr size_t MaxScanned = 4096;

        // An empty folder keeps nothing: Save says why.
        explicit ReplayStore(std::string folder = std::string());

        const std::string& GetFolder() const { return m_folder; }
        void SetFolder(std::string folder) { m_folder = std::move(folder); }

        // Writes an ended match's journal as a new replay and prunes the oldest unkept ones.
        // fileName is the name it got.
        bool Save(const Journal& journal, std::time_t when, std::string& fileName, std::string& why);
        // Every *.journal file in the folder, newest name first, each read within JournalLimits.
        std::vector<ReplaySummary> List() const;
        bool Load(const std::string& fileName, Journal& out, std::string& why) const;
        // Marks a replay kept (or no longer kept) by renaming it; newName is its name after.
        bool SetKept(const std::string& fileName, bool keep, std::string& newName, std::string& why);
        bool Remove(const std::string& fileName, std::string& why);
        // Removes the oldest replays the game named and nobody kept, beyond the newest KeepLast.
        void Prune();

        // A record's replay lies outside the rotation, as "records/<record name>.journal" in the
        // folder, for as long as the record stands: the next record of that name replaces it.
        std::string RecordReplayPath(const std::string& recordName) const;
        bool HasRecordReplay(const std::string& recordName) const;
        // Copies the replay fileName (of this folder) as the replay of recordName. On failure the
        // record's earlier replay is removed too: it is no longer the record's.
        bool KeepRecordReplay(const std::string& fileName, const std::string& recordName, std::string& why);

    private:
        std::string PathOf(const std::string& fileName) const;
        // Only a plain name of this folder: a name from a damaged list never reaches elsewhere.
        static bool IsPlainName(const std::string& fileName);

        std::string m_folder;
    };
}
