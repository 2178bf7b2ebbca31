// Saving while the match plays: at the very step a save falls due whatever the speed, on a writer
// thread that no frame waits for, and a disk that is full said once (and once more when saving
// works again) while the game goes on and the settings stay whole.
//
// [SECTION] Saves at the step they fall due
// [SECTION] A slow disk holds up no frame
// [SECTION] A full disk

#include "Zorvigil/Entities/MatchLengths.h"
#include "Zorvigil/Match/SavedMatch.h"
#include "Zorvigil/User/UserProfile.h"

#include "Engine/Core/FileWrite.h"

#include "HeadlessMatch.h"
#include "MatchDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Zorva;

namespace
{
    struct TempDir
    {
        TempDir()
        {
            char pattern[] = "/tmp/zorvigil-saving-XXXXXX";
            path = mkdtemp(pattern);
        }
        ~TempDir()
        {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
        std::string path;
    };

    // The step a saved match was written at, from its journal's end line.
    int64_t SavedStepOf(std::string_view bytes)
    {
        const size_t at = bytes.find("\nend ");
        int64_t step = -1;
        if (at != std::string_view::npos)
            std::from_chars(bytes.data() + at + 5, bytes.data() + bytes.size(), step);
        return step;
    }

    // [SECTION] Saves at the step they fall due

    // At ×10 a frame holds a dozen steps or more; a save that waited for the frame's end landed up
    // to a frame late, 641 to 646 steps after the one before. A kill may lose 10 s, no more.
    TEST(MatchSaving, SavesAtTenTimesSpeedAreAtMostTenSecondsApart)
    {
        TempDir dir;
        // Before the driver: its layer may save as it goes.
        std::vector<int64_t> steps;
        std::mutex mutex;
        Zorva::Test::MatchDriver driver;
        MatchKeeper& keeper = driver.Layer().GetKeeper();
        keeper.SetWriteFunction([&](const std::string&, std::string_view bytes, std::string*) {
            std::lock_guard<std::mutex> lock(mutex);
            steps.push_back(SavedStepOf(bytes));
            return FileWrite::Written;
        });
        driver.Layer().SetSavedMatchPath(dir.path + "/current.match");
        driver.Start(1, MatchLength::TwoWaves, 16);
        driver.Layer().GetPacer().SetSpeed(10);
        // 13.8 steps a frame: frames never end on a multiple of 600.
        while (driver.Game().GetStepCount() < 4000 && driver.Outcome() == MatchOutcome::Running)
        {
            driver.Frame(0.023f);
            keeper.Flush(); // one frame's saves at a time: none replaces another waiting
        }
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_GE(steps.size(), 6u);
        EXPECT_EQ(steps.front(), 0);
        for (size_t i = 1; i < steps.size(); ++i)
        {
            EXPECT_GT(steps[i], steps[i - 1]);
            EXPECT_LE(steps[i] - steps[i - 1], MatchKeeper::KeyframeSteps) << "after the save at step " << steps[i - 1];
        }
    }

    // [SECTION] A slow disk holds up no frame

    // A writer held until the test lets it go.
    struct HeldWriter
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        int started = 0;
        int finished = 0;
        int64_t lastStep = -1;

        FileWrite Write(std::string_view bytes)
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++started;
            changed.notify_all();
            // Bounded, so a keeper that waits for its writer fails the test instead of hanging it.
            changed.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
            ++finished;
            lastStep = SavedStepOf(bytes);
            return FileWrite::Written;
        }
        void Release()
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            changed.notify_all();
        }
        int Finished()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return finished;
        }
    };

    TEST(MatchSaving, AFrameThatSavesReturnsWhileTheWriterIsStillHeld)
    {
        TempDir dir;
        HeldWriter held; // before the driver: its layer may save as it goes
        Zorva::Test::MatchDriver driver;
        MatchKeeper& keeper = driver.Layer().GetKeeper();
        keeper.SetWriteFunction([&](const std::string&, std::string_view bytes, std::string*) { return held.Write(bytes); });
        driver.Layer().SetSavedMatchPath(dir.path + "/current.match");
        driver.Start(1, MatchLength::TwoWaves, 16); // the first save, held by the writer
        driver.Layer().GetPacer().SetSpeed(10);
        {
            std::unique_lock<std::mutex> lock(held.mutex);
            ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(10), [&] { return held.started == 1; }));
        }
        // Frames on until one has handed over the next save (the first wave's start), and a few more.
        int frames = 0;
        while (keeper.GetSavedStep() <= 0 && frames < 1000)
        {
            driver.Frame(1.0f / 60.0f);
            ++frames;
        }
        for (int i = 0; i < 5; ++i)
            driver.Frame(1.0f / 60.0f);
        EXPECT_GT(keeper.GetSavedStep(), 0);
        EXPECT_EQ(held.Finished(), 0) << "a frame waited for the writer";

        held.Release();
        keeper.Flush();
        EXPECT_GE(held.Finished(), 2);
        EXPECT_EQ(held.lastStep, keeper.GetSavedStep()) << "the newest save is the one written last";
    }

    // [SECTION] A full disk

    // The console (stdout and stderr) into a pipe while the body runs: a capture file would meet
    // the same file-size limit as the saves.
    template <typename TBody>
    std::string ConsoleOf(TBody body)
    {
        int pipeEnds[2];
        EXPECT_EQ(::pipe2(pipeEnds, O_NONBLOCK), 0);
        std::fflush(stdout);
        std::fflush(stderr);
        const int savedOut = ::dup(1);
        const int savedErr = ::dup(2);
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut, 1);
        ::dup2(savedErr, 2);
        ::close(savedOut);
        ::close(savedErr);
        ::close(pipeEnds[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(got));
        ::close(pipeEnds[0]);
        return text;
    }

    int LinesWith(const std::string& text, const std::string& part)
    {
        std::istringstream lines(text);
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

    std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // No file may grow past a few bytes (the disk is full): every save fails, the match plays on,
    // each kind of file says so once, and once more when a save works again.
    TEST(MatchSaving, AFullDiskIsSaidOnceAndOnceMoreWhenSavingWorksAgain)
    {
        TempDir dir;
        UserProfile profile(dir.path + "/config", dir.path + "/data");
        profile.GetSettings().musicVolume = 40;
        profile.SaveSettings();
        const std::string settingsPath = profile.GetSettingsPath();
        const std::string settings = Slurp(settingsPath);
        ASSERT_NE(settings.find("music_volume = 40"), std::string::npos);

        Zorva::Test::HeadlessMatch h;
        MatchKeeper keeper;
        keeper.SetPath(dir.path + "/data/current.match");
        h.match.Start(MatchSettings{MatchLength::TwoWaves, 16, 1});

        rlimit previous{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        const std::string full = ConsoleOf([&] {
            rlimit tiny = previous;
            tiny.rlim_cur = 16;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
            keeper.Begin(h.match);
            for (int step = 0; step < 3000; ++step)
            {
                ASSERT_TRUE(h.match.Step());
                keeper.AfterSteps(h.match);
                keeper.Flush();
            }
            for (int volume : {50, 60, 70})
            {
                profile.GetSettings().musicVolume = volume;
                profile.SaveSettings();
            }
            ::setrlimit(RLIMIT_FSIZE, &previous);
        });
        EXPECT_EQ(LinesWith(full, "Saved match: cannot write " + keeper.GetPath() + ": no room"), 1) << full;
        EXPECT_EQ(LinesWith(full, "Settings: cannot write " + settingsPath + ": no room"), 1) << full;
        EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 2) << full;
        EXPECT_EQ(h.match.GetStepCount(), 3000);
        EXPECT_EQ(Slurp(settingsPath), settings) << "the settings as they were, whole";
        EXPECT_FALSE(std::filesystem::exists(keeper.GetPath()));
        // No temporary file is left behind.
        for (const char* folder : {"/config", "/data"})
            for (const auto& entry : std::filesystem::directory_iterator(dir.path + folder))
                EXPECT_EQ(entry.path().filename(), "settings.ini") << entry.path();

        const std::string again = ConsoleOf([&] {
            keeper.Save(h.match, false);
            keeper.Flush();
            keeper.Save(h.match, false);
            keeper.Flush();
            profile.SaveSettings();
            profile.SaveSettings();
        });
        std::signal(SIGXFSZ, previousSignal);

        EXPECT_EQ(LinesWith(again, "Saved match: " + keeper.GetPath() + " written again"), 1) << again;
        EXPECT_EQ(LinesWith(again, "Settings: " + settingsPath + " written again"), 1) << again;
        EXPECT_EQ(LinesWith(again, "Saved the match at step 3000"), 2) << again;
        EXPECT_NE(Slurp(settingsPath).find("music_volume = 70"), std::string::npos);
    }
}
