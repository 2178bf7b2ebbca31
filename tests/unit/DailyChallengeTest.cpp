// The daily challenge: its settings from the UTC date by the documented rule, the order of
// results, and each day's best kept in the records file beside the endless records.

#include "Zorvigil/Match/DailyChallenge.h"
#include "Zorvigil/User/DailyRecords.h"
#include "Zorvigil/User/EndlessRecords.h"
#include "Zorvigil/User/UserProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace Zorva;

namespace
{
    // One expected day: the civil date fed in, its day count D that the rule works from, and the
    // settings the rule must give for it.
    struct DayCase
    {
        int year, month, day;
        long long days; // since 1970-01-01
        int waves;
        // Bit n set means place n has a portal; for example D = 1 gives 1 mod 3 = 1, so three
        // places 1, 4, 7 from 1 mod 8, which is 0b10010010.
        int portals; // the mask
        // The date written as the decimal number yyyymmdd.
        unsigned seed;
    };

    // D mod 3 picks 5, 10 or 20 waves and 2, 3 or 4 portals; the places step by 3 from D mod 8.
    const DayCase Days[] = {
        {1970, 1, 1, 0, 5, 0b00001001, 19700101u},
        {1970, 1, 2, 1, 10, 0b10010010, 19700102u},
        {1970, 1, 3, 2, 20, 0b00101101, 19700103u},
        {1969, 12, 31, -1, 20, 0b10100101, 19691231u},
        {2000, 2, 29, 11016, 5, 0b00001001, 20000229u},
        {2026, 12, 13, 20800, 10, 0b01001001, 20261213u},
        {2026, 12, 14, 20801, 20, 0b10010110, 20261214u},
    };
}

// The 1969-12-31 row shows negative D is taken by floored modulo: -1 mod 3 is 2 (20 waves, four
// places) and -1 mod 8 is 7, giving places 7, 2, 5, 0. The 2000-02-29 row checks a leap day: D =
// 11016 is 0 mod 3 and mod 8, so it gets the same settings as D = 0.
TEST(DailyChallenge, EachDaysSettingsFollowFromItsDateByTheRule)
{
    for (const DayCase& c : Days)
    {
        const DailyChallenge challenge = DailyChallengeOn(c.year, c.month, c.day);
        // The date labels every failure, so a mismatch names its day.
        const std::string name = challenge.Date();
        // The day count is checked on its own, since every setting is derived from it.
        EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days) << name;
        EXPECT_EQ(challenge.settings.winCondition, c.waves) << name;
        EXPECT_EQ(challenge.settings.portalLocations, c.portals) << name;
        EXPECT_EQ(challenge.settings.seed, c.seed) << name;
    }
    // Month and day come out zero-padded to two digits.
    EXPECT_EQ(DailyChallengeOn(2026, 3, 7).Date(), "2026-03-07");
}

TEST(DailyChallenge, TheDayIsTheUtcDayWhateverTheClockHour)
{
    // 2026-12-13 00:00:00 and 23:59:59 UTC, and one second later the next day.
    const std::time_t midnight = static_cast<std::time_t>(20800) * 86400;
    // A day is 86400 seconds: 20800 days after the epoch is 2026-12-13 at 00:00 UTC, +86399 is
    // still that day's last second, and +86400 is the next day.
    EXPECT_EQ(DailyChallengeAt(midnight).Date(), "2026-12-13");
    EXPECT_EQ(DailyChallengeAt(midnight + 86399).Date(), "2026-12-13");
    EXPECT_EQ(DailyChallengeAt(midnight + 86400).Date(), "2026-12-14");
}

TEST(MatchRecords, AWinBeatsALossThenLivesThenTimeAndALossByItsWave)
{
    struct Case
    {
        // Fields in order: won, wave, lives, steps, the same order as a daily_best line on disk.
        MatchRecord a, b;
        bool better;
    };
    // BetterRecord(a, b) is true only when a strictly beats b, so an equal result never replaces a
    // stored one.
    const Case cases[] = {
        {{true, 5, 1, 90000}, {false, 20, 0, 10}, true},  // any win over any loss
        {{false, 20, 0, 10}, {true, 5, 1, 90000}, false},
        {{true, 5, 80, 9000}, {true, 5, 60, 100}, true},  // more lives left
        {{true, 5, 60, 100}, {true, 5, 80, 9000}, false},
        {{true, 5, 80, 8000}, {true, 5, 80, 9000}, true},  // same lives: the shorter match
        {{true, 5, 80, 9000}, {true, 5, 80, 9000}, false}, // equal: the record stands
        {{false, 7, 0, 100}, {false, 6, 0, 9000}, true},   // lost: the further wave
        {{false, 6, 0, 9000}, {false, 6, 0, 100}, false},
    };
    // The message prints a's fields so the failing case can be found.
    for (const Case& c : cases)
        EXPECT_EQ(BetterRecord(c.a, c.b), c.better) << c.a.won << c.a.wave << " " << c.a.lives << " " << c.a.steps;
}

namespace
{
    // Each test starts and ends with no records file at a fixed path in the test temp folder, so
    // no file is left over from one test to the next.
    class DailyRecordsFile : public testing::Test
    {
    protected:
        DailyRecordsFile() : m_path(testing::TempDir() + "zorvigil-daily-records.txt") { std::filesystem::remove(m_path); }
        ~DailyRecordsFile() override { std::filesystem::remove(m_path); }

        // The temporary stream is flushed and closed at the end of the statement, before any Load
        // reads the file.
        void Write(const std::string& text) { std::ofstream(m_path) << text; }
        std::string Read() const
        {
            std::ifstream in(m_path);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        std::string m_path;
    };
}

// Endless and daily records share one file, so each kind's Save has to keep the other kind's
// lines.
TEST_F(DailyRecordsFile, EachDaysBestIsKeptBesideTheEndlessRecords)
{
    EndlessRecords endless;
    endless.Submit(3, 12);
    std::string error;
    ASSERT_EQ(endless.Save(m_path, &error), FileWrite::Written) << error;

    DailyRecords daily;
    // A loss is taken when the day has no record yet, and any win then replaces it.
    EXPECT_TRUE(daily.Submit("2026-12-13", {false, 4, 0, 5000}));
    EXPECT_TRUE(daily.Submit("2026-12-13", {true, 10, 35, 40000}));
    EXPECT_FALSE(daily.Submit("2026-12-13", {true, 10, 20, 30000})) << "fewer lives left";
    // A key not in yyyy-mm-dd form is refused, however good the result.
    EXPECT_FALSE(daily.Submit("13-12-2026", {true, 10, 99, 100})) << "not a date";
    EXPECT_TRUE(daily.Submit("2026-12-14", {false, 3, 0, 2000}));
    ASSERT_EQ(daily.Save(m_path, &error), FileWrite::Written) << error;

    // Both kinds survive each other's rewrites.
    EndlessRecords endlessAgain;
    // Loading and saving the endless records again after the daily save shows that the endless
    // writer keeps the daily_best lines.
    EXPECT_EQ(endlessAgain.Load(m_path, &error), FileLoad::Loaded) << error;
    EXPECT_EQ(endlessAgain.GetBestWave(3), 12);
    ASSERT_EQ(endlessAgain.Save(m_path, &error), FileWrite::Written) << error;
    DailyRecords read;
    EXPECT_EQ(read.Load(m_path, &error), FileLoad::Loaded) << error;
    ASSERT_NE(read.Get("2026-12-13"), nullptr);
    EXPECT_TRUE(read.Get("2026-12-13")->won);
    EXPECT_EQ(read.Get("2026-12-13")->lives, 35);
    EXPECT_EQ(read.Get("2026-12-13")->steps, 40000);
    ASSERT_NE(read.Get("2026-12-14"), nullptr);
    EXPECT_EQ(read.Get("2026-12-14")->wave, 3);
    EXPECT_EQ(read.Get("2026-12-15"), nullptr);
    // On disk a day is daily_best, the date, won or lost, then wave, lives and steps.
    EXPECT_NE(Read().find("daily_best 2026-12-13 won 10 35 40000\n"), std::string::npos) << Read();
}

// Bad lines are skipped one at a time: Load reports Partly, keeps the good days 13 and 18, and
// names each bad line's number in the error.
TEST_F(DailyRecordsFile, ADamagedLineCostsThatDayOnly)
{
    Write("endless_best_wave 1 9\n"
          "daily_best 2026-12-13 won 10 35 40000\n"
          "daily_best 2026-13-01 won 10 35 40000\n"  // no such month
          "daily_best 2026-12-14 drawn 3 0 10\n"     // no such result
          "daily_best 2026-12-15 lost 3 -1 10\n"     // negative lives
          "daily_best 2026-12-16 lost 3 0 10 extra\n"
          "daily_best 2026-12-17 lost 3 0 999999999999\n" // past eight hours of steps
          "daily_best 2026-12-18 lost 6 0 10\n");
    DailyRecords read;
    std::string error;
    EXPECT_EQ(read.Load(m_path, &error), FileLoad::Partly);
    EXPECT_NE(read.Get("2026-12-13"), nullptr);
    EXPECT_NE(read.Get("2026-12-18"), nullptr);
    for (const char* date : {"2026-12-14", "2026-12-15", "2026-12-16", "2026-12-17"})
        EXPECT_EQ(read.Get(date), nullptr) << date;
    for (int line : {3, 4, 5, 6, 7})
        EXPECT_NE(error.find("line " + std::to_string(line)), std::string::npos) << error;
    EXPECT_EQ(error.find("line 1"), std::string::npos) << "the endless line is not the daily reader's";
}

// SubmitDailyResult writes the file at once: a new profile on the same folder, once loaded, sees
// the wave-7 loss, and the later endless submit does not drop it.
TEST_F(DailyRecordsFile, TheProfileSavesANewBestAtOnce)
{
    const std::string folder = testing::TempDir() + "zorvigil-daily-profile";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    UserProfile profile("", folder);
    EXPECT_TRUE(profile.SubmitDailyResult("2026-12-13", {false, 7, 0, 9000}));
    // A loss at an earlier wave is not a new best.
    EXPECT_FALSE(profile.SubmitDailyResult("2026-12-13", {false, 6, 0, 9000}));
    EXPECT_TRUE(profile.SubmitEndlessWave(2, 4));
    UserProfile reloaded("", folder);
    reloaded.Load();
    ASSERT_NE(reloaded.GetDailyBest("2026-12-13"), nullptr);
    EXPECT_EQ(reloaded.GetDailyBest("2026-12-13")->wave, 7);
    EXPECT_EQ(reloaded.GetBestEndlessWave(2), 4);
    std::filesystem::remove_all(folder);
}
