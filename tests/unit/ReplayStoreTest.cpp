// The replays folder: every ended match kept under a dated name, the newest 20 plus those marked
// Keep, one removed on request, and every file listed, a damaged one with its reason.

#include "Zorvigil/User/ReplayStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Zorva;

namespace
{
    // 2026-12-13 12:00:00 UTC; each test adds minutes.
    constexpr std::time_t BaseTime = 1797163200;

    // Builds a journal marked ended, with one Buy command at step 0, a fixed end hash and one wave
    // mark per wave; with waves 0 the loop adds none. Each mark's second field starts at 300 and
    // grows by 1000 per wave, so wave 3 gets 2300, and its third field is 0x1234 plus the wave
    // number.
    Journal EndedJournal(MatchOutcome result, int waves, int64_t endStep)
    {
        Journal journal;
        journal.settings = MatchSettings{5, 0x15, 42}; // 3 portals
        for (int wave = 1; wave <= waves; ++wave)
            journal.waves.push_back(WaveMark{wave, 300 + (wave - 1) * 1000, 0x1234u + uint64_t(wave)});
        journal.commands.push_back(TimedCommand{0, PlayerCommand{PlayerCommand::Type::Buy, 1}});
        journal.ended = true;
        journal.endStep = endStep;
        journal.endHash = 0xabcdef;
        journal.result = result;
        return journal;
    }

    // Each test works in its own folder under the temporary directory, named after the test. SetUp
    // wipes it before pointing the store at it and TearDown wipes it again, so files from an
    // earlier run never change a count.
    class ReplayStoreTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            m_folder = testing::TempDir() + "zorvigil-replays-" +
                       testing::UnitTest::GetInstance()->current_test_info()->name();
            // The store starts with no folder on disk; WriteFile creates it when a test places
            // files by hand.
            std::filesystem::remove_all(m_folder);
            store.SetFolder(m_folder);
        }
        void TearDown() override { std::filesystem::remove_all(m_folder); }

        // Saves a three-wave journal that ends at step 4000, at the given time, and returns the
        // name the store chose. A failed save counts as a test failure carrying the store's
        // reason, but the name out-parameter is still returned.
        std::string Save(std::time_t when, MatchOutcome result = MatchOutcome::Won)
        {
            std::string name;
            std::string why;
            EXPECT_TRUE(store.Save(EndedJournal(result, 3, 4000), when, name, why)) << why;
            return name;
        }
        // The names come in List's order, which the tests below expect to be newest first.
        std::vector<std::string> Names() const
        {
            std::vector<std::string> names;
            for (const ReplaySummary& row : store.List())
                names.push_back(row.fileName);
            return names;
        }
        void WriteFile(const std::string& name, const std::string& text)
        {
            std::filesystem::create_directories(m_folder);
            std::ofstream(m_folder + "/" + name, std::ios::binary) << text;
        }

        std::string m_folder;
        ReplayStore store;
    };
}

// Twenty-five saves a minute apart. After pruning only KeepLast remain, so saved[0] to saved[4]
// are gone and saved[5] is the oldest left.
TEST_F(ReplayStoreTest, KeepsTheNewestTwentyAndListsThemNewestFirst)
{
    std::vector<std::string> saved;
    for (int i = 0; i < 25; ++i)
        saved.push_back(Save(BaseTime + i * 60));

    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), ReplayStore::KeepLast);
    // The five oldest went, the newest is first.
    EXPECT_EQ(names.front(), saved.back());
    EXPECT_EQ(names.back(), saved[5]);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(std::filesystem::exists(m_folder + "/" + saved[i])) << saved[i];
}

// SetKept gives the file a new name through its out-parameter. After 30 more saves the rotation
// holds KeepLast unkept replays plus the kept one, which gives KeepLast + 1 rows.
TEST_F(ReplayStoreTest, KeptReplaysSurvivePruningAndUnkeepingMakesThemPrunable)
{
    const std::string oldest = Save(BaseTime);
    std::string kept;
    std::string why;
    ASSERT_TRUE(store.SetKept(oldest, true, kept, why)) << why;
    EXPECT_NE(kept, oldest);
    for (int i = 1; i <= 30; ++i)
        Save(BaseTime + i * 60);

    std::vector<ReplaySummary> rows = store.List();
    ASSERT_EQ(rows.size(), ReplayStore::KeepLast + 1);
    const auto keptRow = std::find_if(rows.begin(), rows.end(), [&](const ReplaySummary& r) { return r.kept; });
    ASSERT_NE(keptRow, rows.end());
    EXPECT_EQ(keptRow->fileName, kept);
    // Only the date's length is checked, sixteen characters as in the sample, not its digits.
    EXPECT_EQ(keptRow->date.size(), std::string("2026-12-13 12:00").size()) << keptRow->date;

    // No longer kept, it is the oldest of 21 and goes at the next save.
    std::string unkept;
    // Unkeeping gives back the original name, so keeping and unkeeping return a file to where it
    // started.
    ASSERT_TRUE(store.SetKept(kept, false, unkept, why)) << why;
    EXPECT_EQ(unkept, oldest);
    // This save makes 22 unkept files, and pruning back to KeepLast drops the two oldest, the
    // first of them being the once-kept replay.
    Save(BaseTime + 31 * 60);
    const std::vector<std::string> names = Names();
    EXPECT_EQ(names.size(), ReplayStore::KeepLast);
    EXPECT_EQ(std::count(names.begin(), names.end(), oldest), 0);
}

// Twenty-two saves all in the same second. Their names must still differ and must sort by text in
// the order they were saved, so pruning drops saved[0] and saved[1].
TEST_F(ReplayStoreTest, MatchesEndingInTheSameSecondGetNamesInTheOrderTheyEnded)
{
    std::vector<std::string> saved;
    for (int i = 0; i < 22; ++i)
        saved.push_back(Save(BaseTime));
    std::vector<std::string> distinct = saved;
    std::sort(distinct.begin(), distinct.end());
    // std::unique on the sorted copy returns end only when no two neighbours are equal, meaning no
    // two saves got the same name.
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct, saved) << "names sort in the order saved";
    // The first two were pruned, not the last two.
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), ReplayStore::KeepLast);
    EXPECT_EQ(names.front(), saved.back());
    EXPECT_EQ(names.back(), saved[2]);
}

// A journal the player placed under a name of their own is listed, is not counted toward KeepLast
// and outlives the 25 saves. A .txt file is not listed at all, which gives KeepLast + 1 names.
TEST_F(ReplayStoreTest, FilesThePlayerPutThereAreListedButNeverPruned)
{
    WriteFile("from-a-friend.journal", WriteJournal(EndedJournal(MatchOutcome::Lost, 2, 2000)));
    WriteFile("notes.txt", "not a replay");
    for (int i = 0; i < 25; ++i)
        Save(BaseTime + i * 60);
    const std::vector<std::string> names = Names();
    EXPECT_EQ(names.size(), ReplayStore::KeepLast + 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "from-a-friend.journal"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "notes.txt"), 0);
}

// Remove takes a bare file name. Removing an already removed name fails with a reason, and so does
// every name that is empty, "..", has a folder part, or is not a .journal.
TEST_F(ReplayStoreTest, DeleteRemovesOneAndRefusesNamesOutsideTheFolder)
{
    const std::string first = Save(BaseTime);
    const std::string second = Save(BaseTime + 60);
    std::string why;
    ASSERT_TRUE(store.Remove(first, why)) << why;
    EXPECT_EQ(Names(), std::vector<std::string>{second});

    EXPECT_FALSE(store.Remove(first, why)) << "already gone";
    EXPECT_FALSE(why.empty());
    // The first entry is two adjacent literals that the compiler joins into one string.
    for (const char* name : {"../" "escape.journal", "", "..", "a/b.journal", "notes.txt"})
    {
        why.clear();
        EXPECT_FALSE(store.Remove(name, why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
    // A folder that carries a journal's name must be refused and left in place.
    std::filesystem::create_directories(m_folder + "/empty.journal");
    EXPECT_FALSE(store.Remove("empty.journal", why));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder + "/empty.journal")) << "a folder is never removed";
}

// The expected durations fit 60 steps per second, cut to whole seconds. 9279 steps is 154 s,
// giving "2:34". 3*3600*60 + 125*60 steps is 3 h 2 min 5 s, giving "3:02:05". 59 steps gives
// "0:00".
TEST_F(ReplayStoreTest, SummaryShowsLengthPortalsResultWaveAndDuration)
{
    struct Case
    {
        Journal journal;
        const char* length;
        const char* result;
        int wave;
        const char* duration;
    };
    // An endless match whose outcome is still Running is expected to read back as "Left".
    Journal endless = EndedJournal(MatchOutcome::Running, 7, 3 * 3600 * 60 + 125 * 60);
    endless.settings.winCondition = MatchLength::Endless;
    Journal shortest = EndedJournal(MatchOutcome::Lost, 0, 59);
    shortest.settings.winCondition = MatchLength::TwoWaves;
    const Case cases[] = {
        {EndedJournal(MatchOutcome::Won, 5, 9279), "5 waves", "Won", 5, "2:34"},
        {endless, "Endless", "Left", 7, "3:02:05"},
        {shortest, "3 waves", "Lost", 0, "0:00"},
    };
    for (const Case& c : cases)
    {
        const ReplaySummary summary = SummarizeReplay(WriteJournal(c.journal));
        ASSERT_TRUE(summary.playable) << summary.reason;
        EXPECT_EQ(MatchLengthText(summary.winCondition), c.length);
        EXPECT_EQ(summary.portals, 3);
        EXPECT_STREQ(ReplayResultText(summary.result), c.result);
        EXPECT_EQ(summary.waveReached, c.wave);
        EXPECT_EQ(DurationText(summary.steps), c.duration);
    }
}

// Every damaged file is named for 2026-12-01 00:00 and every row must show that date. The date
// therefore comes from the name, even for a folder or pipe that has no contents to read.
TEST_F(ReplayStoreTest, DamagedFilesAreListedWithTheirReasonInOneLine)
{
    const std::string good = WriteJournal(EndedJournal(MatchOutcome::Won, 3, 4000));
    struct Case
    {
        const char* name;
        std::string text; // written as the file, unless the case makes something else
        const char* reason; // part of the reason
    };
    // The second case cuts the text at the last "end " so the end line is missing. The fourth case
    // passes length 34 so that the embedded NUL and the newline after it stay in the string.
    const Case cases[] = {
        {"replay-20261201-000001.journal", "", "empty"},
        {"replay-20261201-000002.journal", good.substr(0, good.rfind("end ")), "no end line"},
        {"replay-20261201-000003.journal", "zorvigil-journal 99\n", "format"},
        {"replay-20261201-000004.journal", std::string("zorvigil-journal 1\nsimulation 1\n\0\n", 34), "NUL"},
        {"replay-20261201-000005.journal", "\x89PNG\r\n\x1a\n binary", "line 1"},
        {"replay-20261201-000006.journal", "(a folder)", "not a file"},
        {"replay-20261201-000007.journal", "(too large)", "larger"},
        {"replay-20261201-000008.journal", "(a pipe)", "pipe"},
    };
    for (const Case& c : cases)
    {
        const std::string path = m_folder + "/" + c.name;
        std::filesystem::create_directories(m_folder);
        // These marker texts choose how the file is made instead of being written as its contents.
        if (c.text == "(a folder)")
            std::filesystem::create_directories(path);
        else if (c.text == "(too large)")
        {
            WriteFile(c.name, "zorvigil-journal 1\n");
            // The file is padded to one byte past the journal limit, so its size is the only thing
            // wrong with it.
            std::filesystem::resize_file(path, JournalLimits::MaxFileBytes + 1);
        }
        else if (c.text == "(a pipe)")
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else
            WriteFile(c.name, c.text);
    }
    // One good save is added so that the newest row is a playable one.
    Save(BaseTime);

    const std::vector<ReplaySummary> rows = store.List();
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    EXPECT_TRUE(rows.front().playable) << "the good one, newest, comes first";
    for (const Case& c : cases)
    {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const ReplaySummary& r) { return r.fileName == c.name; });
        ASSERT_NE(row, rows.end()) << c.name;
        EXPECT_FALSE(row->playable) << c.name;
        EXPECT_NE(row->reason.find(c.reason), std::string::npos) << c.name << ": " << row->reason;
        EXPECT_EQ(row->reason.find('\n'), std::string::npos) << c.name << ": one line";
        EXPECT_EQ(row->date, "2026-12-01 00:00") << c.name;
    }
}

// More shared journals than MaxListed are written, and List stops at MaxListed.
TEST_F(ReplayStoreTest, TheListIsCapped)
{
    const std::string text = WriteJournal(EndedJournal(MatchOutcome::Won, 1, 100));
    for (size_t i = 0; i < ReplayStore::MaxListed + 5; ++i)
        WriteFile("shared-" + std::to_string(1000 + i) + ".journal", text);
    EXPECT_EQ(store.List().size(), ReplayStore::MaxListed);
}

// A store with no folder set refuses to save, gives a reason, and lists nothing.
TEST_F(ReplayStoreTest, WithoutAFolderNothingIsKeptAndTheReasonIsGiven)
{
    ReplayStore nowhere;
    std::string name;
    std::string why;
    EXPECT_FALSE(nowhere.Save(EndedJournal(MatchOutcome::Won, 1, 100), BaseTime, name, why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(nowhere.List().empty());
}

TEST_F(ReplayStoreTest, LoadGivesTheJournalBack)
{
    const Journal journal = EndedJournal(MatchOutcome::Lost, 4, 5000);
    std::string name;
    std::string why;
    ASSERT_TRUE(store.Save(journal, BaseTime, name, why)) << why;
    Journal loaded;
    ASSERT_TRUE(store.Load(name, loaded, why)) << why;
    // The round trip is compared by the text WriteJournal produces from each journal.
    EXPECT_EQ(WriteJournal(loaded), WriteJournal(journal));
    EXPECT_FALSE(store.Load("../" + name, loaded, why));
}

// A record's replay is copied out of the rotation: the 20 newest matches after it take the
// rotation's copy, not the record's; the list shows no record folder; a newer record of the same
// name replaces it, and one whose match was not kept leaves no replay that is not its own.
TEST_F(ReplayStoreTest, ARecordsReplayOutlivesTheRotationUntilTheRecordIsBeaten)
{
    // A Lost result lets the record's copy be told apart from the later saves, which are all Won.
    const std::string first = Save(BaseTime, MatchOutcome::Lost);
    std::string why;
    ASSERT_TRUE(store.KeepRecordReplay(first, "daily-2026-12-13", why)) << why;
    // KeepLast newer saves push the original out of the rotation.
    for (int minute = 1; minute <= int(ReplayStore::KeepLast); ++minute)
        Save(BaseTime + 60 * minute);
    const std::vector<std::string> names = Names();
    EXPECT_EQ(names.size(), ReplayStore::KeepLast);
    EXPECT_EQ(std::find(names.begin(), names.end(), first), names.end()) << "the rotation's copy is pruned";
    ASSERT_TRUE(store.HasRecordReplay("daily-2026-12-13"));
    Journal kept;
    ASSERT_TRUE(ReadReplay(store.RecordReplayPath("daily-2026-12-13"), kept, why)) << why;
    EXPECT_EQ(kept.result, MatchOutcome::Lost);

    // Beaten: the new match's replay takes the record's name.
    ASSERT_TRUE(store.KeepRecordReplay(names.front(), "daily-2026-12-13", why)) << why;
    ASSERT_TRUE(ReadReplay(store.RecordReplayPath("daily-2026-12-13"), kept, why)) << why;
    EXPECT_EQ(kept.result, MatchOutcome::Won);

    // Beaten by a match whose replay could not be kept: the old replay is not this record's.
    EXPECT_FALSE(store.KeepRecordReplay("", "daily-2026-12-13", why));
    EXPECT_FALSE(store.HasRecordReplay("daily-2026-12-13"));
    // The first save was pruned earlier, so there is nothing left to copy.
    EXPECT_FALSE(store.KeepRecordReplay(first, "best-5-waves-P1P3P5", why)) << "pruned: nothing to copy";
    EXPECT_FALSE(store.HasRecordReplay("best-5-waves-P1P3P5"));
    // A record name with a path in it is refused.
    EXPECT_FALSE(store.KeepRecordReplay(names.front(), "../outside", why)) << "a record name is a plain name";
}
