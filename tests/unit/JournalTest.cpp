// The match's journal: written and read back, replayed against the simulation, and refused
// (never crashed on, never hung on) when damaged or hostile. Also the statistics a match keeps,
// checked against its own counters.
//
// [SECTION] A headless match
// [SECTION] Writing, reading, replaying
// [SECTION] Damaged and hostile journals
// [SECTION] Files
// [SECTION] Statistics

#include "Zorvigil/Match/Journal.h"
#include "Zorvigil/Match/Match.h"
#include "Zorvigil/Match/Replay.h"
#include "Zorvigil/Entities/Resources.h"

#include "Engine/Core/FileWrite.h"
#include "Engine/NullAudioEngine.h"
#include "Engine/Physics/PhysicsEngine.h"

#include "HeadlessMatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Zorva;

namespace
{
    // [SECTION] A headless match

    using Headless = Zorva::Test::HeadlessMatch;

    using Command = PlayerCommand::Type;

    // A two-wave match with purchases, an upgrade, a sale, target priorities and the menu commands,
    // played until it ends or maxSteps.
    std::unique_ptr<Headless> PlayScripted(int64_t maxSteps)
    {
        // The match lives inside the harness, so the harness is kept on the heap and returned
        // whole; the reference taken here stays valid because the harness object itself never
        // moves.
        auto h = std::make_unique<Headless>();
        Match& match = h->match;
        // The three values are read back by the first journal test as the two-wave length, 16
        // portal locations and seed 11.
        match.Start(MatchSettings{3, 16, 11});
        // All four step-0 commands are applied before the first simulated step, in the order they
        // are scheduled here.
        match.Schedule(0, {Command::Place, TowerKind::Archer, {8, 1}, false});
        match.Schedule(0, {Command::Place, TowerKind::Canon, {12, 0}, false});
        match.Schedule(0, {Command::Buy, TowerKind::Archer});
        // The last field is keepPlacing; it is true only on this line, and a script sets it with
        // the trailing word shift.
        match.Schedule(0, {Command::Place, TowerKind::Archer, {8, -1}, true});
        match.Schedule(700, {Command::Select, 0, {8, 1}});
        match.Schedule(700, {Command::Cancel});
        match.Schedule(800, {Command::Target, 0, {8, 1}, false, TargetPriority::Strongest});
        match.Schedule(800, {Command::Target, 0, {12, 0}, false, TargetPriority::First});
        // A priority aimed at an empty cell is still recorded: the journal holds 13 commands, one
        // for each Schedule call here, this one included.
        match.Schedule(900, {Command::Target, 0, {5, 5}, false, TargetPriority::Weakest}); // no tower there
        match.Schedule(1500, {Command::Upgrade, 0, {8, 1}});
        match.Schedule(1501, {Command::Deselect});
        match.Schedule(2000, {Command::Sell, 0, {12, 0}});
        match.Schedule(2001, {Command::Place, TowerKind::Canon, {12, 1}, false});
        // Stops at maxSteps or when Step returns false because the match has ended. At 4000 steps
        // the journal still reads Running; at 20000 the statistics test needs an outcome.
        while (match.GetStepCount() < maxSteps && match.Step())
        {
        }
        // Seals the journal: the first test reads back an end step of 4000 and an end hash equal
        // to the match's StateHash.
        match.FinishJournal();
        return h;
    }

    std::string Scripted()
    {
        // A function-local static, so the 4000-step match is played once and every later caller
        // gets the same text; the harness is destroyed as soon as its journal has been written.
        static const std::string text = WriteJournal(PlayScripted(4000)->match.GetJournal());
        return text;
    }

    // The scripted journal with one line replaced (by its first words).
    std::string WithLine(const std::string& prefix, const std::string& replacement)
    {
        std::string text = Scripted();
        // Searching for a newline before the prefix matches only at the start of a line.
        const size_t at = text.find("\n" + prefix);
        EXPECT_NE(std::string::npos, at) << prefix;
        // The tail keeps the newline that ends the old line, so the replacement needs none. For
        // example, in "a\n0 place canon 12 0\nb", at is the first newline and the result is "a\n"
        // + replacement + "\nb".
        const size_t end = text.find('\n', at + 1);
        return text.substr(0, at + 1) + replacement + text.substr(end);
    }
}

// [SECTION] Writing, reading, replaying

TEST(Journal, WritesAReadableRecordOfEveryCommandWaveAndTheEnd)
{
    auto played = PlayScripted(4000);
    const Journal& journal = played->match.GetJournal();
    // Thirteen Schedule calls in PlayScripted, all applied before step 4000.
    ASSERT_EQ(13u, journal.commands.size());
    ASSERT_GE(journal.waves.size(), 1u);
    // The first wave mark comes at step 300; the statistics test shows that wave mark i starts
    // statistics entry i + 1, after the build-up.
    EXPECT_EQ(300, journal.waves[0].step);

    Journal read;
    std::string why;
    // Parses the writer's output; why carries the parser's reason if it refuses.
    ASSERT_TRUE(ParseJournal(WriteJournal(journal), read, why)) << why;
    EXPECT_EQ(MatchLength::TwoWaves, read.settings.winCondition);
    EXPECT_EQ(16, read.settings.portalLocations);
    EXPECT_EQ(11u, read.settings.seed);
    ASSERT_EQ(journal.commands.size(), read.commands.size());
    for (size_t i = 0; i < read.commands.size(); ++i)
    {
        EXPECT_EQ(journal.commands[i].step, read.commands[i].step);
        // Commands are compared through their text form, with keepPlacing and priority compared
        // separately below.
        EXPECT_EQ(FormatCommand(journal.commands[i].command), FormatCommand(read.commands[i].command));
        EXPECT_EQ(journal.commands[i].command.keepPlacing, read.commands[i].command.keepPlacing);
        EXPECT_EQ(journal.commands[i].command.priority, read.commands[i].command.priority);
    }
    // Two commands of one step are written as two lines with the same step, and the priority is
    // written as a lowercase word.
    EXPECT_NE(std::string::npos, WriteJournal(journal).find("\n800 target 8 1 strongest\n800 target 12 0 first\n"));
    ASSERT_EQ(journal.waves.size(), read.waves.size());
    EXPECT_EQ(journal.waves.back().hash, read.waves.back().hash);
    EXPECT_EQ(4000, read.endStep);
    // The end hash is the live match's StateHash at the moment the journal was finished.
    EXPECT_EQ(played->match.StateHash(), read.endHash);
    EXPECT_EQ(MatchOutcome::Running, read.result);
    // The same text again: the writer is the reader's inverse.
    EXPECT_EQ(WriteJournal(journal), WriteJournal(read));
}

TEST(Journal, AReplayOfItsOwnJournalMatchesAndAChangedCommandNamesTheWave)
{
    Journal journal;
    std::string why;
    // The one harness is reused for each replay in this test.
    ASSERT_TRUE(ParseJournal(Scripted(), journal, why)) << why;
    Headless h;
    const ReplayCheck same = ReplayJournal(journal, h.match);
    EXPECT_TRUE(same.matches) << same.what;

    // The Canon built one cell over: the second wave starts from another state.
    Journal changed;
    ASSERT_TRUE(ParseJournal(WithLine("0 place canon 12 0", "0 place canon 12 2"), changed, why)) << why;
    const ReplayCheck differs = ReplayJournal(changed, h.match);
    EXPECT_FALSE(differs.matches);
    // The replay reports which wave mark it found a difference at, in differs.wave.
    EXPECT_EQ(1, differs.wave) << differs.what;

    // Without its target priorities the towers shoot the nearest ships: another match.
    Journal nearest = journal;
    std::erase_if(nearest.commands, [](const TimedCommand& timed) { return timed.command.type == Command::Target; });
    // Three Target commands are removed, at steps 800, 800 and 900; the one aimed at an empty cell
    // counts too.
    ASSERT_EQ(nearest.commands.size() + 3, journal.commands.size());
    EXPECT_FALSE(ReplayJournal(nearest, h.match).matches);

    // A command after the last wave mark changes only the end.
    Journal late = journal;
    // Guards the premise: step 3990 must lie past every wave mark, so the extra command can only
    // change the end hash.
    ASSERT_LT(late.waves.back().step, 3990);
    // Appended at the back, this keeps the steps in order, because the last recorded command is at
    // step 2001.
    late.commands.push_back(TimedCommand{3990, {Command::Place, TowerKind::Archer, {5, 5}, false}});
    const ReplayCheck end = ReplayJournal(late, h.match);
    EXPECT_FALSE(end.matches);
    EXPECT_NE(std::string::npos, end.what.find("the end differs")) << end.what;
}

TEST(Journal, AMatchThatEndsIsReplayedThroughItsLastStep)
{
    // No defence: lost in the second wave, in a step that is not counted.
    Headless h;
    // Seed 5 and no commands at all, so nothing defends the core.
    h.match.Start(MatchSettings{3, 16, 5});
    // Runs until Step reports that the match is over.
    while (h.match.Step())
    {
    }
    ASSERT_EQ(MatchOutcome::Lost, h.match.GetOutcome());
    // FinishJournal also returns the sealed journal, so it can be replayed directly.
    const Journal journal = h.match.FinishJournal();
    Headless again;
    const ReplayCheck check = ReplayJournal(journal, again.match);
    EXPECT_TRUE(check.matches) << check.what;
    EXPECT_EQ(MatchOutcome::Lost, again.match.GetOutcome());

    // Claimed won, but the match is lost: refused, and the replay stops at the recorded end.
    Journal claimed = journal;
    claimed.result = MatchOutcome::Won;
    // Every wave mark and the end hash still agree, so only the claimed result can cause the
    // refusal.
    EXPECT_FALSE(ReplayJournal(claimed, again.match).matches);
    claimed.result = MatchOutcome::Running;
    claimed.settings.winCondition = MatchLength::Endless;
    claimed.endStep = 600;
    claimed.waves.clear();
    // The step-600 end, the missing wave marks and the endless length are all valid on their own;
    // the result of Won is the only claim that cannot hold.
    claimed.result = MatchOutcome::Won; // an endless match never ends in a win
    EXPECT_FALSE(ReplayJournal(claimed, again.match).matches);
    // The replay may take at most one step past the claimed end of 600, so a false claim cannot
    // make it run on.
    EXPECT_LE(again.match.GetStepCount(), 601);
}

TEST(Journal, CommandsOfOneStepApplyInTheOrderTheyCame)
{
    Headless h;
    h.match.Start(MatchSettings{3, 16, 1});
    // Scheduled out of order: step 5 first, then two for step 2 that must keep their order.
    h.match.Schedule(5, {Command::Sell, 0, {8, 1}});
    h.match.Schedule(2, {Command::Place, TowerKind::Archer, {8, 1}, false});
    h.match.Schedule(2, {Command::Upgrade, 0, {8, 1}});
    // Steps 0 through 5, so the step-5 sale is applied.
    for (int step = 0; step < 6; ++step)
        h.match.Step();
    const std::vector<TimedCommand>& applied = h.match.GetJournal().commands;
    ASSERT_EQ(3u, applied.size());
    EXPECT_EQ("place archer 8 1", FormatCommand(applied[0].command));
    EXPECT_EQ("upgrade 8 1", FormatCommand(applied[1].command));
    // The upgrade comes second because it was scheduled second for step 2, not because of its
    // kind.
    EXPECT_EQ(2, applied[1].step);
    EXPECT_EQ("sell 8 1", FormatCommand(applied[2].command));
    EXPECT_EQ(5, applied[2].step);
    // Every queued command has been applied, so nothing remains to run.
    EXPECT_FALSE(h.match.HasPendingCommands());
}

// A script's lines backwards queue as its lines forwards: the same commands in the same order,
// each step's as written. Each line inserted at the queue's front cost the whole queue: 200 000
// of them took minutes.
TEST(Journal, ALongScriptBackwardsQueuesAsItsLinesForwards)
{
    constexpr int Lines = 200000;
    constexpr int Steps = 50;
    std::vector<TimedCommand> forwards;
    for (int i = 0; i < Lines; ++i)
    {
        const int step = i * Steps / Lines;
        // Within a step the order matters: the selection ends on the step's last cell.
        forwards.push_back({step, {Command::Select, 0, {step % 7, i % 3}}});
    }
    Headless ahead;
    Headless back;
    ahead.match.Start(MatchSettings{3, 16, 1});
    back.match.Start(MatchSettings{3, 16, 1});
    for (const TimedCommand& timed : forwards)
        ahead.match.Schedule(timed.step, timed.command);
    // Step by step from the last, each step's lines in their own order.
    for (int end = Lines; end > 0;)
    {
        int begin = end - 1;
        // Moves begin back while the line before it shares the step of the run's last line.
        while (begin > 0 && forwards[begin - 1].step == forwards[end - 1].step)
            --begin;
        for (int i = begin; i < end; ++i)
            back.match.Schedule(forwards[i].step, forwards[i].command);
        end = begin;
    }
    // The queue must already be in forward order before any step runs.
    const std::vector<TimedCommand> pending = back.match.GetPendingCommands();
    ASSERT_EQ(pending.size(), forwards.size());
    for (size_t i = 0; i < pending.size(); ++i)
    {
        ASSERT_EQ(pending[i].step, forwards[i].step) << i;
        ASSERT_EQ(FormatCommand(pending[i].command), FormatCommand(forwards[i].command)) << i;
    }
    // Fifty-one steps (0 through 50) pass step 49, so both queues are drained.
    for (int step = 0; step <= Steps; ++step)
    {
        ahead.match.Step();
        back.match.Step();
    }
    EXPECT_EQ(back.match.StateHash(), ahead.match.StateHash());
    // The two journals must match as text, not only as state hashes.
    EXPECT_EQ(WriteJournal(back.match.FinishJournal()), WriteJournal(ahead.match.FinishJournal()));
    EXPECT_FALSE(back.match.HasPendingCommands());
}

// [SECTION] Damaged and hostile journals

namespace
{
    // One hostile input, and a fragment that the parser's reason must contain.
    struct RefusedJournal
    {
        const char* name;
        std::string text;
        const char* reason; // part of the reason given
    };

    // gtest prints a parameter through this overload, so a failure shows the case name rather than
    // a megabyte of text.
    void PrintTo(const RefusedJournal& c, std::ostream* os) { *os << c.name; }

    // The length is passed as text so that cases can write forms such as "03" that a number could
    // not carry.
    std::string Header(const char* waves = "3")
    {
        // Five header lines: format version 1, simulation version 1, the length, 16 portals and
        // seed 1.
        return std::string("zorvigil-journal 1\nsimulation 1\nwaves ") + waves + "\nportals 16\nseed 1\n";
    }

    std::vector<RefusedJournal> RefusedJournals()
    {
        // Writes one command more than JournalLimits::MaxCommands, since i runs from 0 through
        // MaxCommands inclusive. All are at step 7 with an end line at step 7, so only the count
        // is wrong.
        std::string manyCommands = Header();
        for (size_t i = 0; i <= JournalLimits::MaxCommands; ++i)
            manyCommands += "7 cancel\n";
        manyCommands += "end 7 state=0000000000000000 result=running\n";
        // A well-formed end line with a 16-digit hash. Many cases append it so the parser reaches
        // the defect under test rather than stopping on a missing end.
        const std::string end = "end 9 state=0123456789abcdef result=running\n";
        // The NUL case builds its string with an explicit length, because a literal would
        // otherwise stop at the NUL.
        return {
            {"empty", "", "empty"},
            {"not_a_journal", "hello\n", "not a journal"},
            {"another_format", "zorvigil-journal 2\n", "format version 2"},
            {"another_simulation", "zorvigil-journal 1\nsimulation 9\n", "simulation version 9"},
            {"header_cut", "zorvigil-journal 1\nsimulation 1\nwaves 3\n", "cut short in its header"},
            {"no_end", Header() + "0 place archer 8 1\n", "no end line"},
            {"cut_mid_line", Header() + "0 place arch", "bad arguments"},
            {"odd_length", Header("4") + end, "waves"},
            {"length_with_leading_zero", Header("03") + end, "waves"},
            {"length_past_endless", Header("22") + end, "waves"},
            {"no_portal", "zorvigil-journal 1\nsimulation 1\nwaves 3\nportals 0\nseed 1\n" + end, "portals"},
            {"huge_step", Header() + "9223372036854775807 cancel\n" + end, "step is not a number"},
            {"step_past_limit", Header() + std::to_string(JournalLimits::MaxStep + 1) + " cancel\n" + end,
             "step is not a number"},
            {"negative_step", Header() + "-1 cancel\n" + end, "step is not a number"},
            {"steps_backwards", Header() + "20 cancel\n10 cancel\n" + end, "comes after step 20"},
            {"end_before_last_step", Header() + "20 cancel\nend 10 state=0123456789abcdef result=won\n",
             "before step 20"},
            {"cell_at_int_min", Header() + "0 place archer -2147483648 1\n" + end, "bad arguments"},
            {"cell_off_the_grid", Header() + "0 sell 1001 0\n" + end, "bad arguments"},
            {"nul_in_line", Header() + std::string("0 cancel\0 x\n", 11) + end, "NUL"},
            {"megabyte_line", Header() + std::string(1 << 20, 'x') + "\n" + end, "longer than"},
            {"too_large", std::string(JournalLimits::MaxFileBytes + 1, '\n'), "larger than"},
            {"many_commands", manyCommands, "more than"},
            {"unknown_command", Header() + "0 launch rockets\n" + end, "unknown command"},
            {"extra_word", Header() + "0 cancel now\n" + end, "bad arguments"},
            {"unknown_priority", Header() + "0 target 8 1 furthest\n" + end, "bad arguments"},
            {"priority_missing", Header() + "0 target 8 1\n" + end, "bad arguments"},
            {"priority_in_capitals", Header() + "0 target 8 1 Strongest\n" + end, "bad arguments"},
            {"priority_cell_off_the_grid", Header() + "0 target 8 1001 first\n" + end, "bad arguments"},
            {"wave_skipped", Header() + "300 wave 2 state=0123456789abcdef\n" + end, "follows wave 0"},
            {"short_hash", Header() + "300 wave 1 state=0123\n" + end, "damaged wave line"},
            {"bad_result", Header() + "end 9 state=0123456789abcdef result=maybe\n", "damaged end line"},
            {"line_after_end", Header() + end + "10 cancel\n", "after the end line"},
        };
    }

    // An empty fixture; each case comes from GetParam.
    class RefusedJournalTest : public ::testing::TestWithParam<RefusedJournal>
    {
    };
}

TEST_P(RefusedJournalTest, IsRefusedWithItsReason)
{
    const RefusedJournal& c = GetParam();
    Journal journal;
    std::string why;
    // The refusal is checked first; then the reason must name the defect.
    EXPECT_FALSE(ParseJournal(c.text, journal, why));
    EXPECT_NE(std::string::npos, why.find(c.reason)) << "reason: " << why;
}

// The third argument names each instance after its case, so names must stay letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Hostile, RefusedJournalTest, ::testing::ValuesIn(RefusedJournals()),
                         [](const ::testing::TestParamInfo<RefusedJournal>& info) { return info.param.name; });

TEST(Journal, ScriptsTakeTheCommandLinesAnyOrderCommentsAndBlankLines)
{
    std::vector<TimedCommand> script;
    std::string why;
    ASSERT_TRUE(ParseScript("# build\n900 upgrade 12 1\n\n0 place archer 12 1 shift  # first\n0\tbuy canon\n", script,
                            why))
        << why;
    ASSERT_EQ(3u, script.size());
    // Scripts keep their line order: the step-900 line comes first, unsorted.
    EXPECT_EQ(900, script[0].step);
    EXPECT_TRUE(script[1].command.keepPlacing);
    EXPECT_EQ(Command::Buy, script[2].command.type);

    for (const char* bad : {"0 place archer 12", "x cancel", "0 place tower 1 1", "0 sell 1 1 1", "0 cancel shift",
                            "5 place canon 0 -2147483648"})
    {
        EXPECT_FALSE(ParseScript(bad, script, why)) << bad;
        EXPECT_NE(std::string::npos, why.find("line 1")) << why;
    }
}

// [SECTION] Files

TEST(Journal, OnlyRegularFilesWithinTheLimitAreRead)
{
    const std::string dir = ::testing::TempDir() + "journal-files";
    ::mkdir(dir.c_str(), 0700);
    const std::string fifo = dir + "/fifo";
    ::unlink(fifo.c_str());
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string big = dir + "/big.journal";
    {
        std::ofstream out(big);
        out << std::string(2000, 'x');
    }

    std::string text;
    std::string why;
    // Passing the folder itself tests the folder case.
    EXPECT_FALSE(ReadTextFile(dir.c_str(), 1 << 20, text, why));
    EXPECT_EQ("is a folder, not a file", why);
    EXPECT_FALSE(ReadTextFile(fifo.c_str(), 1 << 20, text, why)); // no writer: must not block
    EXPECT_EQ("is a pipe, not a file", why);
    // A character device gives bytes forever, so it must be refused by its type before any read.
    EXPECT_FALSE(ReadTextFile("/dev/zero", 1 << 20, text, why));
    EXPECT_EQ("is a device, not a file", why);
    EXPECT_FALSE(ReadTextFile((dir + "/missing").c_str(), 1 << 20, text, why));
    EXPECT_EQ("no such file", why);
    // A 2000-byte file over a 1000-byte limit is refused, and the message names the limit.
    EXPECT_FALSE(ReadTextFile(big.c_str(), 1000, text, why));
    EXPECT_NE(std::string::npos, why.find("larger than the 1000 bytes")) << why;
    // At exactly the limit the file is read, so the limit is inclusive.
    ASSERT_TRUE(ReadTextFile(big.c_str(), 2000, text, why)) << why;
    EXPECT_EQ(2000u, text.size());

    // Written whole through a rename: no temporary file is left beside it.
    const std::string written = dir + "/written.journal";
    // Written, then read back below, must match the scripted text byte for byte.
    ASSERT_EQ(WriteFileAtomically(written, Scripted(), &why), FileWrite::Written) << why;
    ASSERT_TRUE(ReadTextFile(written.c_str(), JournalLimits::MaxFileBytes, text, why));
    EXPECT_EQ(Scripted(), text);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind("written.journal.", 0), std::string::npos) << entry.path();
    // A file where its folder should be.
    EXPECT_EQ(WriteFileAtomically(written + "/x", "x", &why), FileWrite::NoFolder);
}

// [SECTION] Statistics

TEST(MatchStatistics, AddUpToTheMatchsOwnCounters)
{
    // 20000 steps is enough for this script to reach an outcome, as the assertion below requires.
    auto played = PlayScripted(20000);
    Match& match = played->match;
    GameWorld& world = match.GetWorld();
    const MatchStatistics& stats = match.GetStatistics();
    ASSERT_NE(MatchOutcome::Running, match.GetOutcome());

    // The statistics hold one entry more than the world's wave index, with entry 0 for the
    // build-up.
    ASSERT_EQ(static_cast<size_t>(world.wave) + 1, stats.waves.size());
    int destroyed = 0;
    int reached = 0;
    int released = 0;
    float earned = 0.0f;
    float spent = 0.0f;
    float refunded = 0.0f;
    for (size_t i = 0; i < stats.waves.size(); ++i)
    {
        const WaveStatistics& wave = stats.waves[i];
        EXPECT_EQ(static_cast<int>(i), wave.wave);
        destroyed += wave.shipsDestroyed;
        reached += wave.shipsReachedCore;
        released += wave.shipsReleased;
        earned += wave.coinsEarned;
        spent += wave.coinsSpent;
        refunded += wave.coinsRefunded;
    }
    EXPECT_EQ(0, stats.waves[0].shipsReleased); // the build-up releases nothing
    EXPECT_EQ(world.kills, destroyed);
    // Each released ship was destroyed, reached the core, or is still alive.
    EXPECT_EQ(released, destroyed + reached + world.ships.Count());
    // The world's total counts the starting coins, while the wave statistics count only what was
    // earned.
    EXPECT_FLOAT_EQ(world.totalCoins - GameWorldValues::StartCoins, earned);
    // Balance check: start, plus earned, minus spent, plus refunds from sales.
    EXPECT_FLOAT_EQ(world.coins, GameWorldValues::StartCoins + earned - spent + refunded);
    EXPECT_EQ(world.ShownLives(), stats.waves.back().lives);
    EXPECT_FLOAT_EQ(world.coins, stats.waves.back().coinsHeld);
    for (size_t i = 1; i < stats.waves.size(); ++i)
        EXPECT_EQ(match.GetJournal().waves[i - 1].step, stats.waves[i].startStep);

    // Four towers built (one sold), every shot, hit and kill credited to one of them.
    ASSERT_EQ(4u, stats.towers.size());
    // Towers are indexed in build order: 0 is the archer at {8, 1}, 1 the canon at {12, 0} sold at
    // step 2000, 2 the archer at {8, −1}, and 3 the canon at {12, 1}.
    EXPECT_TRUE(stats.towers[1].sold);
    for (Handle<Tower> tower : world.towers)
    {
        // A tower's statistics field is its index into stats.towers; the sold tower is absent from
        // world.towers, so only the standing ones are checked.
        ASSERT_GE(tower->statistics, 0);
        EXPECT_EQ(tower->level, stats.towers[static_cast<size_t>(tower->statistics)].level);
        EXPECT_EQ(tower->gridCell, stats.towers[static_cast<size_t>(tower->statistics)].cell);
    }
    EXPECT_EQ(TowerKind::Canon, stats.towers[3].kind);
    EXPECT_EQ((GridCell{12, 1}), stats.towers[3].cell);
    // Built at step 2001, one step after the sale that paid for it.
    EXPECT_EQ(2001, stats.towers[3].builtStep);
    int shots = 0;
    int kills = 0;
    int hits = 0;
    for (const TowerStatistics& tower : stats.towers)
    {
        shots += tower.shots;
        kills += tower.kills;
        hits += tower.hits;
        EXPECT_LE(tower.hits, tower.shots * 2); // a bullet may touch two ships of one contact group
        EXPECT_GE(tower.damage, 0.0f);
    }
    // The sums run over all four entries, the sold tower included, so its shots and kills still
    // count.
    EXPECT_EQ(world.shots, shots);
    EXPECT_EQ(world.kills, kills);
    EXPECT_GT(hits, 0);
}

TEST(Journal, ReadsEveryMatchLengthTheSettingsOffer)
{
    // Each length the settings offer must parse when written as its number on the waves line.
    for (const MatchLength& length : MatchLengths)
    {
        const std::string waves = std::to_string(length.winCondition);
        Journal read;
        std::string why;
        ASSERT_TRUE(ParseJournal(Header(waves.c_str()) + "end 9 state=0123456789abcdef result=running\n", read, why))
            << length.label << ": " << why;
        EXPECT_EQ(read.settings.winCondition, length.winCondition) << length.label;
    }
}
