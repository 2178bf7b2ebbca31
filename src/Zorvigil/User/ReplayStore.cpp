/*
 * Keeps the replay journals of played matches in one folder and summarises them for a list. Save
 * writes each new journal under a name built from the local time it ended, then Prune deletes the
 * oldest unkept replays beyond KeepLast. SetKept marks or unmarks a replay by renaming it between
 * the plain extension and the ".kept" one, and Prune never picks up kept files. Record replays are
 * copies in a "records" subfolder, rewritten for each new record. Names given by callers must pass
 * IsPlainName before any path is built from them.
 */
#include "ReplayStore.h"

#include "Zorvigil/Entities/MatchLengths.h"

#include "Engine/Core/FileWrite.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Zorva
{
    namespace
    {
        // KeptExtension itself ends in Extension, so testing EndsWith(name, Extension) matches
        // both kept and plain replays.
        constexpr std::string_view Prefix = "replay-";
        constexpr std::string_view Extension = ".journal";
        constexpr std::string_view KeptExtension = ".kept.journal";
        constexpr std::string_view RecordsFolder = "records";
        // Journal steps are 1/60 s each, so this converts steps to seconds for DurationText.
        constexpr int StepsPerSecond = 60;
        // Replays ending in one second; two digits keep their names in order.
        constexpr int MaxCopies = 99;

        bool EndsWith(std::string_view text, std::string_view end)
        {
            // The size is compared first, so substr is never given a start past the end.
            return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
        }

        bool IsGameNamed(std::string_view name)
        {
            return name.substr(0, Prefix.size()) == Prefix && EndsWith(name, Extension);
        }

        // "replay-YYYYMMDD-HHMMSS..." gives "YYYY-MM-DD HH:MM"; any other name gives "".
        std::string DateFromName(std::string_view name)
        {
            // The 15 characters are the "YYYYMMDD-HHMMSS" stamp that Save puts after the prefix.
            if (name.size() < Prefix.size() + 15 || name.substr(0, Prefix.size()) != Prefix)
                return std::string();
            const std::string_view stamp = name.substr(Prefix.size(), 15);
            for (size_t i = 0; i < stamp.size(); ++i)
            {
                const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
                // Position 8 must be '-' and every other position a digit. The seconds are read
                // but not shown in the result.
                if (i == 8 ? stamp[i] != '-' : !digit)
                    return std::string();
            }
            std::string date;
            date.append(stamp.substr(0, 4)).append("-").append(stamp.substr(4, 2)).append("-");
            date.append(stamp.substr(6, 2)).append(" ").append(stamp.substr(9, 2)).append(":");
            date.append(stamp.substr(11, 2));
            return date;
        }

        // The names of the folder's first `limit` entries that `keep` accepts; a folder that
        // cannot be read gives none.
        template <typename TKeep>
        std::vector<std::string> ScanFolder(const std::string& folder, size_t limit, TKeep keep)
        {
            std::vector<std::string> names;
            std::error_code error;
            // If the folder cannot be opened, error is set and the loop runs zero times, giving an
            // empty list.
            std::filesystem::directory_iterator it(folder, error);
            size_t scanned = 0;
            // The limit counts every entry seen, accepted or not, so a huge folder stops the scan
            // early. An iteration error ends the scan with the names found so far.
            for (; !error && it != std::filesystem::directory_iterator() && scanned < limit; it.increment(error))
            {
                ++scanned;
                std::string name = it->path().filename().string();
                if (keep(name, *it))
                    names.push_back(std::move(name));
            }
            return names;
        }
    }

    std::string MatchLengthText(int winCondition)
    {
        if (winCondition == MatchLength::Endless)
            return "Endless";
        // A fixed length is shown by its wave count, for example "20 waves".
        return std::to_string(winCondition) + " waves";
    }

    const char* ReplayResultText(MatchOutcome result) { return TextOf(result).label; }

    std::string DurationText(int64_t steps)
    {
        // Negative steps count as 0, and seconds are truncated. For example, 3781 steps is 63 s,
        // shown as "1:03". 225000 steps is 3750 s, shown as "1:02:30".
        const int64_t seconds = std::max<int64_t>(steps, 0) / StepsPerSecond;
        char text[32];
        if (seconds >= 3600)
            std::snprintf(text, sizeof text, "%d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                          int(seconds % 60));
        else
            std::snprintf(text, sizeof text, "%d:%02d", int(seconds / 60), int(seconds % 60));
        return text;
    }

    ReplaySummary SummarizeReplay(std::string_view text)
    {
        ReplaySummary summary;
        Journal journal;
        // A journal that fails to parse gives playable false with the parser's reason; every other
        // field keeps its default.
        if (!ParseJournal(text, journal, summary.reason))
            return summary;
        summary.playable = true;
        summary.winCondition = journal.settings.winCondition;
        // Only the low eight bits count as portal places, so mask 9 gives 2 portals.
        summary.portals = std::popcount(static_cast<unsigned>(journal.settings.portalLocations) & 0xFFu);
        summary.result = journal.result;
        // The wave of the last wave entry is used, or 0 when the journal has none.
        summary.waveReached = journal.waves.empty() ? 0 : journal.waves.back().wave;
        summary.steps = journal.endStep;
        summary.settings = journal.settings;
        return summary;
    }

    bool ReadReplay(const std::string& path, Journal& out, std::string& why)
    {
        std::string text;
        if (!ReadTextFile(path.c_str(), JournalLimits::MaxFileBytes, text, why))
            return false;
        // out is reset before parsing, so nothing from an earlier journal stays in it.
        out = Journal();
        return ParseJournal(text, out, why);
    }

    ReplayStore::ReplayStore(std::string folder) : m_folder(std::move(folder))
    {
    }

    std::string ReplayStore::PathOf(const std::string& fileName) const
    {
        return m_folder + "/" + fileName;
    }

    bool ReplayStore::IsPlainName(const std::string& fileName)
    {
        // The name must be a single path part: not empty, not "." or "..", and without '/' or a
        // NUL byte.
        return !fileName.empty() && fileName != "." && fileName != ".." &&
               fileName.find('/') == std::string::npos && fileName.find('\0') == std::string::npos;
    }

    bool ReplayStore::Save(const Journal& journal, std::time_t when, std::string& fileName, std::string& why)
    {
        // The folder is empty when the caller found no per-user data folder.
        if (m_folder.empty())
        {
            why = "no folder for the player's data (neither HOME nor XDG_DATA_HOME is set)";
            return false;
        }
        std::error_code error;
        // create_directories reports no error when the folder already exists.
        std::filesystem::create_directories(m_folder, error);
        if (error)
        {
            why = error.message();
            return false;
        }

        std::tm local{};
        localtime_r(&when, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        // Matches ending within one second get _02, _03, ...: '_' and the padding keep the names
        // in the order the matches ended. The number follows the highest one there, so a name
        // freed by pruning is never given to a newer match.
        auto nameOf = [&](int copy, std::string_view extension) {
            char suffix[16] = ""; // room for any int, so no build warns of a cut
            if (copy > 1)
                std::snprintf(suffix, sizeof suffix, "_%02d", copy);
            return std::string(Prefix) + stamp + suffix + std::string(extension);
        };
        int lastTaken = 0;
        // Every copy number up to MaxCopies is checked, in both plain and kept form, so lastTaken
        // ends as the highest taken number. If copies 1 and 3 exist, the new replay gets _04.
        for (int copy = 1; copy <= MaxCopies; ++copy)
        {
            if (std::filesystem::exists(PathOf(nameOf(copy, Extension)), error) ||
                std::filesystem::exists(PathOf(nameOf(copy, KeptExtension)), error))
                lastTaken = copy;
        }
        // Once copy 99 is taken, no further name is free for that second.
        if (lastTaken < MaxCopies)
        {
            const std::string name = nameOf(lastTaken + 1, Extension);
            // fileName is set only after the write succeeds, so a failure leaves the caller's name
            // untouched.
            if (WriteFileAtomically(PathOf(name), WriteJournal(journal), &why) != FileWrite::Written)
                return false;
            fileName = name;
            // Pruning runs after the new file exists, so the new file counts toward KeepLast.
            Prune();
            return true;
        }
        why = "too many replays with the same time in their name";
        return false;
    }

    std::vector<ReplaySummary> ReplayStore::List() const
    {
        // Every entry whose name ends in Extension is listed, kept or not. An entry that cannot be
        // read still shows up, with its reason.
        std::vector<std::string> names =
            ScanFolder(m_folder, MaxScanned, [](const std::string& name, const std::filesystem::directory_entry&) {
                return EndsWith(name, Extension);
            });
        // With time-stamped names, descending order puts the newest first, and cutting to
        // MaxListed keeps the newest.
        std::sort(names.begin(), names.end(), std::greater<>());
        if (names.size() > MaxListed)
            names.resize(MaxListed);

        std::vector<ReplaySummary> list;
        list.reserve(names.size());
        for (const std::string& name : names)
        {
            std::string text;
            std::string why;
            ReplaySummary summary;
            // A file that cannot be read keeps playable false, and the read error becomes its
            // reason.
            if (ReadTextFile(PathOf(name).c_str(), JournalLimits::MaxFileBytes, text, why))
                summary = SummarizeReplay(text);
            else
                summary.reason = why;
            summary.fileName = name;
            // A name not in the stamped form gets an empty date.
            summary.date = DateFromName(name);
            summary.kept = EndsWith(name, KeptExtension);
            list.push_back(std::move(summary));
        }
        return list;
    }

    bool ReplayStore::Load(const std::string& fileName, Journal& out, std::string& why) const
    {
        // The name is checked before any path is built from it.
        if (!IsPlainName(fileName))
        {
            why = "not a file of the replays folder";
            return false;
        }
        return ReadReplay(PathOf(fileName), out, why);
    }

    bool ReplayStore::SetKept(const std::string& fileName, bool keep, std::string& newName, std::string& why)
    {
        if (!IsPlainName(fileName) || !EndsWith(fileName, Extension))
        {
            why = "not a replay of the replays folder";
            return false;
        }
        const bool kept = EndsWith(fileName, KeptExtension);
        newName = fileName;
        // If the replay is already in the wanted state, this returns true with newName unchanged
        // and touches no file.
        if (kept == keep)
            return true;
        // The current extension is stripped: unmarking "replay-X.kept.journal" gives
        // "replay-X.journal".
        const std::string stem = fileName.substr(0, fileName.size() - (kept ? KeptExtension : Extension).size());
        newName = stem + std::string(keep ? KeptExtension : Extension);
        std::error_code error;
        // The rename is refused when the target exists, so an existing file of that name is never
        // replaced.
        if (std::filesystem::exists(PathOf(newName), error))
        {
            why = newName + " is there already";
            newName = fileName;
            return false;
        }
        // On each failure, newName goes back to fileName, so the caller always holds the name the
        // file still has.
        if (std::rename(PathOf(fileName).c_str(), PathOf(newName).c_str()) != 0)
        {
            why = std::strerror(errno);
            newName = fileName;
            return false;
        }
        return true;
    }

    bool ReplayStore::Remove(const std::string& fileName, std::string& why)
    {
        if (!IsPlainName(fileName) || !EndsWith(fileName, Extension))
        {
            why = "not a replay of the replays folder";
            return false;
        }
        std::error_code error;
        // A folder named like a replay is left alone: remove() would take an empty one.
        if (std::filesystem::is_directory(PathOf(fileName), error))
        {
            why = "is a folder, not a file";
            return false;
        }
        if (std::remove(PathOf(fileName).c_str()) != 0)
        {
            why = std::strerror(errno);
            return false;
        }
        return true;
    }

    void ReplayStore::Prune()
    {
        std::vector<std::string> unkept =
            ScanFolder(m_folder, MaxScanned, [](const std::string& name, const std::filesystem::directory_entry& entry) {
                std::error_code typeError;
                // Only stamped replay names that are not kept and are regular files count. An
                // error reading the type counts as not a regular file.
                return IsGameNamed(name) && !EndsWith(name, KeptExtension) && entry.is_regular_file(typeError);
            });
        // With KeepLast unkept replays or fewer, nothing is deleted.
        if (unkept.size() <= KeepLast)
            return;
        // The names hold the date and time, so the order of names is the order they ended in.
        std::sort(unkept.begin(), unkept.end());
        // The first size minus KeepLast names, which are the oldest, are deleted: KeepLast + 3
        // files lose 3. Failed deletes are ignored.
        for (size_t i = 0; i + KeepLast < unkept.size(); ++i)
            std::remove(PathOf(unkept[i]).c_str());
    }

    std::string ReplayStore::RecordReplayPath(const std::string& recordName) const
    {
        // The path has the form "<folder>/records/<recordName>.journal".
        return m_folder + "/" + std::string(RecordsFolder) + "/" + recordName + std::string(Extension);
    }

    bool ReplayStore::HasRecordReplay(const std::string& recordName) const
    {
        std::error_code error;
        // An empty folder or a bad record name reports no replay without touching the disk.
        return !m_folder.empty() && IsPlainName(recordName) &&
               std::filesystem::is_regular_file(RecordReplayPath(recordName), error);
    }

    bool ReplayStore::KeepRecordReplay(const std::string& fileName, const std::string& recordName, std::string& why)
    {
        if (m_folder.empty() || !IsPlainName(recordName))
        {
            why = "no folder for the record's replay";
            return false;
        }
        std::string text;
        std::error_code error;
        // The file is read only for a plain name; for any other name, the next line sets the
        // reason.
        bool kept = IsPlainName(fileName) && ReadTextFile(PathOf(fileName).c_str(), JournalLimits::MaxFileBytes, text, why);
        if (!IsPlainName(fileName))
            why = "the match was not kept as a replay";
        if (kept)
        {
            // An error here is not checked directly; if the folder is missing, the write below
            // fails and gives its own reason.
            std::filesystem::create_directories(m_folder + "/" + std::string(RecordsFolder), error);
            kept = WriteFileAtomically(RecordReplayPath(recordName), text, &why) == FileWrite::Written;
        }
        // On any failure the existing record replay is deleted, so a record never keeps the replay
        // of the result it beat.
        if (!kept)
            std::filesystem::remove(RecordReplayPath(recordName), error);
        return kept;
    }
}
