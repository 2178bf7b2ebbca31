// A match kept and taken up again: snapshots of the whole simulation that play on exactly as the
// uninterrupted match, the saved-match file with its keyframe and journal tail, and the refusal of
// damaged, truncated, oversized and hostile snapshots and files (one line, never a crash).
//
// [SECTION] Headless matches
// [SECTION] Snapshots play on as the uninterrupted match
// [SECTION] Damaged snapshots
// [SECTION] The saved-match file
// [SECTION] Damaged files and setting them aside

#include "Zorvigil/Match/Journal.h"
#include "Zorvigil/Match/Match.h"
#include "Zorvigil/Match/SavedMatch.h"
#include "Zorvigil/Entities/Resources.h"

#include "Engine/Core/FileWrite.h"
#include "Engine/NullAudioEngine.h"
#include "Engine/Physics/PhysicsEngine.h"

#include "FullLoad.h"
#include "HeadlessMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Zorva;

namespace
{
    // [SECTION] Headless matches

    using Headless = Zorva::Test::HeadlessMatch;

    Journal Golden(const std::string& name)
    {
        std::string text;
        std::string why;
        const std::string path = std::string(ZORVA_SOURCE_DIR) + "/tests/data/journals/" + name;
        EXPECT_TRUE(ReadTextFile(path.c_str(), JournalLimits::MaxFileBytes, text, why)) << path << ": " << why;
        Journal journal;
        EXPECT_TRUE(ParseJournal(text, journal, why)) << path << ": " << why;
        return journal;
    }

    // The journal's match with every command queued from the start, so that each step has
    // commands waiting.
    void StartFromJournal(Match& match, const Journal& journal)
    {
        match.Start(journal.settings);
        for (const TimedCommand& timed : journal.commands)
            match.Schedule(timed.step, timed.command);
    }

    void ExpectSameStatistics(const MatchStatistics& a, const MatchStatistics& b)
    {
        ASSERT_EQ(a.waves.size(), b.waves.size());
        for (size_t i = 0; i < a.waves.size(); ++i)
        {
            EXPECT_EQ(a.waves[i].startStep, b.waves[i].startStep);
            EXPECT_EQ(a.waves[i].coinsEarned, b.waves[i].coinsEarned);
            EXPECT_EQ(a.waves[i].shipsDestroyed, b.waves[i].shipsDestroyed);
            EXPECT_EQ(a.waves[i].shipsReachedCore, b.waves[i].shipsReachedCore);
        }
        ASSERT_EQ(a.towers.size(), b.towers.size());
        for (size_t i = 0; i < a.towers.size(); ++i)
        {
            EXPECT_EQ(a.towers[i].shots, b.towers[i].shots);
            EXPECT_EQ(a.towers[i].hits, b.towers[i].hits);
            EXPECT_EQ(a.towers[i].damage, b.towers[i].damage);
        }
    }

    // [SECTION] Snapshots play on as the uninterrupted match

    struct SnapshotCase
    {
        const char* journal;
        std::vector<int64_t> points; // steps at which a snapshot is taken and loaded elsewhere
    };

    class SnapshotPlaysOn : public ::testing::TestWithParam<SnapshotCase>
    {
    };

    // The uninterrupted match steps on; at each point its snapshot is loaded into another match
    // (one of them busy with a different match before), and from there every match is compared
    // with it at every step, at every wave's start and at the end.
    TEST_P(SnapshotPlaysOn, SameHashAtEveryLaterStepAndTheEnd)
    {
        const SnapshotCase& c = GetParam();
        const Journal journal = Golden(c.journal);
        Headless reference;
        StartFromJournal(reference.match, journal);

        std::vector<std::unique_ptr<Headless>> restored;
        size_t next = 0;
        for (;;)
        {
            if (next < c.points.size() && reference.match.GetStepCount() == c.points[next])
            {
                std::string bytes;
                ASSERT_TRUE(reference.match.SaveSnapshot(bytes));
                auto copy = std::make_unique<Headless>();
                if (next == 1)
                {
                    // A match already under way is replaced, not merged with.
                    copy->match.Start(MatchSettings{MatchLength::Endless, 255, 99});
                    for (int i = 0; i < 400; ++i)
                        copy->match.Step();
                }
                std::string error;
                ASSERT_TRUE(copy->match.LoadSnapshot(bytes, error)) << error;
                EXPECT_EQ(copy->match.StateHash(), reference.match.StateHash());
                EXPECT_EQ(copy->match.GetPendingCommands().size(), reference.match.GetPendingCommands().size());
                std::string again;
                ASSERT_TRUE(copy->match.SaveSnapshot(again));
                EXPECT_EQ(again, bytes) << "a snapshot loaded and saved again differs at step " << c.points[next];
                restored.push_back(std::move(copy));
                ++next;
            }
            const bool stepped = reference.match.Step();
            for (auto& copy : restored)
            {
                EXPECT_EQ(copy->match.Step(), stepped);
                ASSERT_EQ(copy->match.StateHash(), reference.match.StateHash())
                    << "differs at step " << reference.match.GetStepCount();
            }
            // A match that ends does so in a step that is not counted: it runs too.
            if (!stepped ||
                (reference.match.GetStepCount() >= journal.endStep && journal.result == MatchOutcome::Running))
                break;
        }
        ASSERT_EQ(next, c.points.size()) << "the match ended before every point";
        const std::string expected = WriteJournal(reference.match.FinishJournal());
        for (auto& copy : restored)
        {
            EXPECT_EQ(WriteJournal(copy->match.FinishJournal()), expected);
            ExpectSameStatistics(copy->match.GetStatistics(), reference.match.GetStatistics());
            EXPECT_EQ(copy->match.GetOutcome(), reference.match.GetOutcome());
        }
        // The reference itself replays its golden journal.
        EXPECT_EQ(reference.match.StateHash(), journal.endHash);
    }

    // Early (before the first wave, commands queued), mid-wave, just before a command and late.
    INSTANTIATE_TEST_SUITE_P(
        GoldenJournals, SnapshotPlaysOn,
        ::testing::Values(SnapshotCase{"lost-20-waves-8-portals.journal", {1, 350, 1499, 4460, 8000}},
                          SnapshotCase{"endless-upgrades-and-sales.journal", {0, 6500, 12000}},
                          SnapshotCase{"won-2-waves.journal", {10, 3000}},
                          // Target priorities in the towers, their statistics, the journal and,
                          // at step 3000, a change of priority still waiting.
                          SnapshotCase{"won-2-waves-target-priorities.journal", {1, 3000, 6000}}));

    // Files kept by an earlier build: their keyframes load, save back to the very same bytes and
    // restore to the state they were saved with, so the byte layout has not moved.
    TEST(SnapshotFormat, KeptKeyframesLoadAndSaveToTheSameBytes)
    {
        const std::filesystem::path folder = std::filesystem::path(ZORVA_SOURCE_DIR) / "tests/data/saved";
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            if (entry.path().extension() != ".match")
                continue;
            ++files;
            const std::string name = entry.path().filename().string();
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            SavedMatch saved;
            std::string why;
            ASSERT_TRUE(ParseSavedMatch(bytes, saved, why)) << name << ": " << why;
            Headless h;
            ASSERT_TRUE(h.match.LoadSnapshot(saved.keyframe, why)) << name << ": " << why;
            std::string again;
            ASSERT_TRUE(h.match.SaveSnapshot(again)) << name;
            EXPECT_EQ(again, saved.keyframe) << name;
            Headless restored;
            EXPECT_TRUE(RestoreSavedMatch(saved, restored.match, why)) << name << ": " << why;
        }
        EXPECT_GT(files, 0) << folder;
    }

    // [SECTION] Damaged snapshots

    std::string MidMatchSnapshot(uint64_t* pHash = nullptr)
    {
        static std::string bytes;
        static uint64_t hash = 0;
        if (bytes.empty())
        {
            Headless h;
            StartFromJournal(h.match, Golden("lost-20-waves-8-portals.journal"));
            for (int i = 0; i < 2500; ++i)
                h.match.Step();
            EXPECT_TRUE(h.match.SaveSnapshot(bytes));
            hash = h.match.StateHash();
        }
        if (pHash)
            *pHash = hash;
        return bytes;
    }

    template <typename T>
    std::string With(std::string bytes, size_t at, T value)
    {
        std::memcpy(&bytes[at], &value, sizeof value);
        return bytes;
    }

    // Byte offsets of the snapshot's fixed head.
    constexpr size_t VersionAt = 8;
    constexpr size_t SimulationAt = 12;
    constexpr size_t LengthAt = 16;
    constexpr size_t PortalsAt = 20;
    constexpr size_t StepAt = 28;
    constexpr size_t CoinsAt = 36;

    struct DamagedSnapshot
    {
        const char* name;
        std::string bytes;
        const char* reason; // a part of the line
    };

    TEST(SnapshotRefused, DamagedSnapshotsAreRefusedWithOneLineAndTheMatchUnchanged)
    {
        const std::string good = MidMatchSnapshot();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const std::vector<DamagedSnapshot> cases = {
            {"empty", "", "not a match snapshot"},
            {"another file", "zorvigil-journal 1\n", "not a match snapshot"},
            {"newer version", With<int32_t>(good, VersionAt, 3), "snapshot version 3"},
            {"version 0", With<int32_t>(good, VersionAt, 0), "snapshot version 0"},
            {"other simulation", With<int32_t>(good, SimulationAt, 7), "simulation version 7"},
            {"unknown length", With<int32_t>(good, LengthAt, 7), "match length"},
            {"portal places", With<int32_t>(good, PortalsAt, 256), "portal places"},
            {"negative step", With<int64_t>(good, StepAt, -5), "the step"},
            {"step past eight hours", With<int64_t>(good, StepAt, JournalLimits::MaxStep + 1), "the step"},
            {"NaN coins", With<float>(good, CoinsAt, nan), "the coins"},
            {"infinite coins", With<float>(good, CoinsAt, inf), "the coins"},
            {"cut in half", good.substr(0, good.size() / 2), ""},
            {"last byte missing", good.substr(0, good.size() - 1), "cut short"},
            {"a byte too many", good + "x", "bytes after the end"},
            {"oversized", good + std::string(33u << 20, '\0'), "larger than"},
        };
        Headless h;
        StartFromJournal(h.match, Golden("won-2-waves.journal"));
        for (int i = 0; i < 100; ++i)
            h.match.Step();
        const uint64_t before = h.match.StateHash();
        for (const DamagedSnapshot& c : cases)
        {
            std::string error;
            EXPECT_FALSE(h.match.LoadSnapshot(c.bytes, error)) << c.name;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
            EXPECT_FALSE(error.empty()) << c.name;
            EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
            EXPECT_EQ(h.match.StateHash(), before) << c.name << " changed the match";
        }
    }

    // Every prefix and every single damaged byte: refused or loaded, never a crash or a record
    // outside its pool (the sanitizer build runs this too). What loads plays on.
    TEST(SnapshotRefused, EveryTruncationAndByteFlipIsHandled)
    {
        const std::string good = MidMatchSnapshot();
        Headless h;
        const size_t stride = good.size() / 1500 + 1;
        for (size_t length = 0; length < good.size(); length += stride)
        {
            std::string error;
            EXPECT_FALSE(h.match.LoadSnapshot(std::string_view(good).substr(0, length), error)) << length;
        }
        int loaded = 0;
        for (size_t at = 0; at < good.size(); at += stride)
        {
            for (unsigned char flip : {0x01u, 0x80u, 0xFFu})
            {
                std::string bad = good;
                bad[at] = static_cast<char>(static_cast<unsigned char>(bad[at]) ^ flip);
                std::string error;
                if (h.match.LoadSnapshot(bad, error))
                {
                    ++loaded;
                    for (int i = 0; i < 3; ++i)
                        h.match.Step();
                }
                else
                {
                    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
                }
            }
        }
        EXPECT_GT(loaded, 0); // some bytes are free values (a position, a hash): they load
    }

    TEST(SnapshotRefused, AHandCraftedSlotPastItsPoolIsRefused)
    {
        // A snapshot of a match with one tower, its slot number then set past the pool.
        Headless a;
        a.match.Start(MatchSettings{3, 16, 1});
        a.match.Schedule(0, {PlayerCommand::Type::Place, TowerKind::Archer, {8, 1}, false});
        a.match.Step();
        std::string bytes;
        ASSERT_TRUE(a.match.SaveSnapshot(bytes));
        // The towers' count (1), the tower's slot (0), then its position (800, 60, 100).
        std::string pattern;
        for (int32_t v : {1, 0})
            pattern.append(reinterpret_cast<const char*>(&v), sizeof v);
        const float x = 800.0f;
        pattern.append(reinterpret_cast<const char*>(&x), sizeof x);
        const size_t found = bytes.find(pattern);
        ASSERT_NE(found, std::string::npos);
        ASSERT_EQ(bytes.find(pattern, found + 1), std::string::npos);
        const size_t slotAt = found + 4;

        for (int32_t slot : {GameWorld::TowerCapacity, -1, 1 << 30})
        {
            std::string error;
            Headless b;
            EXPECT_FALSE(b.match.LoadSnapshot(With<int32_t>(bytes, slotAt, slot), error)) << slot;
            EXPECT_NE(error.find("slot"), std::string::npos) << error;
        }
        std::string error;
        Headless b;
        ASSERT_TRUE(b.match.LoadSnapshot(With<int32_t>(bytes, slotAt, 999), error)) << error;
        EXPECT_EQ(b.match.GetWorld().towers.Count(), 1);
    }

    // [SECTION] The saved-match file

    struct TempDir
    {
        TempDir()
        {
            char pattern[] = "/tmp/zorvigil-saved-XXXXXX";
            path = mkdtemp(pattern);
        }
        ~TempDir()
        {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
        std::string path;
    };

    // The keeper writes as the game does (keyframes every 10 s and at every wave, a write after
    // each command); the file restores to the very step and state it was written at, also with a
    // command still queued and a keyframe left behind by later commands.
    TEST(SavedMatchFile, RestoresTheSavedStepAndStateFromAKeyframeAndTheTail)
    {
        TempDir dir;
        const std::string path = dir.path + "/sub/current.match";
        const Journal journal = Golden("lost-20-waves-8-portals.journal");
        Headless h;
        MatchKeeper keeper;
        keeper.SetPath(path);
        StartFromJournal(h.match, journal);
        keeper.Begin(h.match);
        int checked = 0;
        for (int64_t stop : {int64_t(605), int64_t(1210), int64_t(2410), int64_t(5000)})
        {
            while (h.match.GetStepCount() < stop)
            {
                h.match.Step();
                keeper.AfterSteps(h.match);
            }
            // A command from the heads-up display, still queued when the game is killed.
            if (checked == 2)
                h.match.Submit({PlayerCommand::Type::Select, 0, {3, 1}});
            ASSERT_TRUE(keeper.Save(h.match, false));
            keeper.Flush();

            std::string bytes;
            std::string why;
            ASSERT_TRUE(ReadTextFile(path.c_str(), SavedMatchLimits::MaxFileBytes, bytes, why)) << why;
            SavedMatch saved;
            ASSERT_TRUE(ParseSavedMatch(bytes, saved, why)) << why;
            EXPECT_EQ(saved.SavedStep(), stop);
            EXPECT_LT(saved.keyframeStep, stop) << "the write at a command reuses the last keyframe";
            EXPECT_LE(stop - saved.keyframeStep, MatchKeeper::KeyframeSteps);
            EXPECT_EQ(saved.WaveReached(), h.match.GetWorld().wave);

            Headless copy;
            ASSERT_TRUE(RestoreSavedMatch(saved, copy.match, why)) << why;
            EXPECT_EQ(copy.match.GetStepCount(), stop);
            EXPECT_EQ(copy.match.StateHash(), h.match.StateHash());
            EXPECT_EQ(copy.match.GetPendingCommands().size(), h.match.GetPendingCommands().size());
            // And it plays on as the original.
            for (int i = 0; i < 300; ++i)
            {
                h.match.Step();
                copy.match.Step();
            }
            EXPECT_EQ(copy.match.StateHash(), h.match.StateHash());
            keeper.AfterSteps(h.match);
            ++checked;
        }
        keeper.Clear();
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    // [SECTION] Damaged files and setting them aside

    std::string SavedFile()
    {
        Headless h;
        StartFromJournal(h.match, Golden("lost-20-waves-8-portals.journal"));
        for (int i = 0; i < 1300; ++i)
            h.match.Step();
        std::string keyframe;
        EXPECT_TRUE(h.match.SaveSnapshot(keyframe));
        const int64_t keyframeStep = h.match.GetStepCount();
        for (int i = 0; i < 250; ++i)
            h.match.Step();
        return WriteSavedMatch(KeepMatch(h.match, keyframeStep, keyframe));
    }

    std::string Replaced(std::string text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }

    TEST(SavedMatchFile, DamagedFilesAreRefusedWithOneLine)
    {
        const std::string good = SavedFile();
        SavedMatch saved;
        std::string why;
        ASSERT_TRUE(ParseSavedMatch(good, saved, why)) << why;
        const std::string keyframeLine = "keyframe " + std::to_string(saved.keyframeStep) + " ";
        const std::string endLine = "end " + std::to_string(saved.SavedStep()) + " state=";
        struct Case
        {
            const char* name;
            std::string text;
            const char* reason;
            bool parses; // refused only when restored
        };
        const size_t keyframeAt = good.find(keyframeLine);
        std::string flipped = good;
        flipped[good.size() - 300] ^= 0x40; // inside the keyframe's records
        const std::vector<Case> cases = {
            {"empty", "", "not a saved match", false},
            {"a journal", "zorvigil-journal 1\n", "not a saved match", false},
            {"newer format", Replaced(good, "zorvigil-saved-match 1", "zorvigil-saved-match 2"), "format version 2", false},
            {"cut in the journal", good.substr(0, 200), "cut short in its journal", false},
            {"cut in the keyframe", good.substr(0, good.size() - 10), "cut short in its keyframe", false},
            {"no keyframe", good.substr(0, keyframeAt), "expected \"keyframe ...\"", false},
            {"a byte after", good + "\n", "bytes after the keyframe", false},
            {"oversized", good + std::string(SavedMatchLimits::MaxFileBytes, ' '), "larger than", false},
            {"huge section", Replaced(good, "pending ", "pending 99999999999999999999"), "expected \"pending", false},
            {"ended match", Replaced(good, "result=running", "result=lost   "), "has ended", false},
            {"keyframe after the save", Replaced(good, keyframeLine, "keyframe 9999 "), "does not lead", false},
            {"keyframe too long before", Replaced(good, keyframeLine, "keyframe 0 "), "steps before the saved step", false},
            {"wrong saved state", Replaced(good, endLine, endLine + "0"), "", false},
            {"damaged keyframe", flipped, "", true},
        };
        for (const Case& c : cases)
        {
            SavedMatch parsed;
            std::string reason;
            const bool parses = ParseSavedMatch(c.text, parsed, reason);
            if (!parses)
            {
                EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
                EXPECT_EQ(reason.find('\n'), std::string::npos) << c.name << ": " << reason;
                continue;
            }
            EXPECT_TRUE(c.parses) << c.name << " was read";
            Headless h;
            if (RestoreSavedMatch(parsed, h.match, reason))
            {
                // A damaged value the keyframe may hold (a position): the hash check catches it
                // unless it did not matter.
                EXPECT_EQ(h.match.StateHash(), parsed.journal.endHash) << c.name;
                continue;
            }
            EXPECT_FALSE(reason.empty()) << c.name;
            EXPECT_EQ(reason.find('\n'), std::string::npos) << c.name << ": " << reason;
            EXPECT_EQ(h.match.GetStepCount(), 0) << c.name << ": a refused restore leaves a reset match";
        }
    }

    // Full pools (5 000 ships, 10 000 bullets) and a tail a minute long: played, that took
    // seconds of a frozen window before the hash check refused it. The longest tail the game
    // leaves, and a second more, is all a reader plays.
    TEST(SavedMatchFile, AFullMatchWithALongTailIsRefusedUnplayed)
    {
        Zorva::Test::FullLoad load;
        Match& full = load.Driver().Game();
        ASSERT_GE(full.GetWorld().ships.Count(), Zorva::Test::FullLoad::Ships);
        std::string keyframe;
        ASSERT_TRUE(full.SaveSnapshot(keyframe));
        SavedMatch saved = KeepMatch(full, full.GetStepCount(), keyframe);
        for (const int64_t tail : {SavedMatchLimits::MaxTailSteps + 1, int64_t(60 * 60)})
        {
            saved.journal.endStep = saved.keyframeStep + tail;
            SavedMatch parsed;
            std::string why;
            EXPECT_FALSE(ParseSavedMatch(WriteSavedMatch(saved), parsed, why)) << tail;
            EXPECT_NE(why.find(std::to_string(tail) + " steps before the saved step"), std::string::npos) << why;
        }
    }

    // Restored a few steps at a time, as "Continue" does between frames, the match reaches the
    // same step and state as in one go, and how far it is climbs from 0 to 1.
    TEST(SavedMatchFile, RestoredInSlicesAsInOneGo)
    {
        SavedMatch saved;
        std::string why;
        ASSERT_TRUE(ParseSavedMatch(SavedFile(), saved, why)) << why;
        ASSERT_EQ(saved.SavedStep() - saved.keyframeStep, 250);
        Headless whole;
        ASSERT_TRUE(RestoreSavedMatch(saved, whole.match, why)) << why;

        Headless sliced;
        SavedMatchRestore restore;
        ASSERT_TRUE(restore.Begin(saved, sliced.match, why)) << why;
        EXPECT_EQ(restore.Fraction(sliced.match), 0.0f);
        float last = 0.0f;
        int slices = 0;
        SavedMatchRestore::Progress progress = SavedMatchRestore::Progress::Playing;
        while (progress == SavedMatchRestore::Progress::Playing && slices < 100)
        {
            int left = 9;
            progress = restore.Advance(sliced.match, [&] { return --left > 0; }, why);
            EXPECT_GT(restore.Fraction(sliced.match), last);
            last = restore.Fraction(sliced.match);
            ++slices;
        }
        EXPECT_EQ(progress, SavedMatchRestore::Progress::Done) << why;
        EXPECT_EQ(slices, 28) << "nine steps a slice";
        EXPECT_EQ(last, 1.0f);
        EXPECT_EQ(sliced.match.GetStepCount(), whole.match.GetStepCount());
        EXPECT_EQ(sliced.match.StateHash(), whole.match.StateHash());
    }

    TEST(SavedMatchFile, TheSavedStateMustBeReached)
    {
        std::string text = SavedFile();
        SavedMatch saved;
        std::string why;
        ASSERT_TRUE(ParseSavedMatch(text, saved, why)) << why;
        saved.journal.endHash ^= 1;
        Headless h;
        EXPECT_FALSE(RestoreSavedMatch(saved, h.match, why));
        EXPECT_NE(why.find("saved with state="), std::string::npos) << why;
        EXPECT_EQ(h.match.GetStepCount(), 0);
    }

    TEST(SavedMatchFile, AFileThatCannotBeRestoredIsSetAsideNeverDeleted)
    {
        TempDir dir;
        const std::string path = dir.path + "/current.match";
        std::string why;
        ASSERT_EQ(WriteFileAtomically(path, "garbage", &why), FileWrite::Written);
        std::string first;
        ASSERT_TRUE(SetAsideSavedMatch(path, first, why)) << why;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(first.rfind(path + ".bad-", 0), 0u) << first;
        // A second one in the same second keeps both.
        ASSERT_EQ(WriteFileAtomically(path, "garbage 2", &why), FileWrite::Written);
        std::string second;
        ASSERT_TRUE(SetAsideSavedMatch(path, second, why)) << why;
        EXPECT_NE(first, second);
        std::string text;
        ASSERT_TRUE(ReadTextFile(first.c_str(), 100, text, why));
        EXPECT_EQ(text, "garbage");
        ASSERT_TRUE(ReadTextFile(second.c_str(), 100, text, why));
        EXPECT_EQ(text, "garbage 2");
        // Nothing to set aside: a clear reason.
        std::string none;
        EXPECT_FALSE(SetAsideSavedMatch(dir.path + "/missing.match", none, why));
        EXPECT_FALSE(why.empty());
    }
}
