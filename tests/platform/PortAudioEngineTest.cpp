// PortAudioEngine on real PortAudio streams. ctest points ALSA at its null device (tests/e2e/alsa-null.conf);
// the capture tests switch to ALSA's file device for themselves and read back exactly what each stream played.
// The null device consumes audio as fast as it is written, so a clip plays in microseconds; every wait below
// polls with a generous deadline instead of sleeping for a fixed time.
//
// [SECTION] The stream callback, driven directly with buffers
// [SECTION] The engine on the null device
// [SECTION] The ALSA configuration, checked before the audio library can assert on it
// [SECTION] What the streams really played, captured by ALSA's file device

#include "Platform/PortAudio/PortAudioEngine.h"

#include <gtest/gtest.h>

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using Zorva::AudioClip;
    using Zorva::PortAudioEngine;
    using Zorva::Voice;

    constexpr unsigned long BufferFrames = PortAudioEngine::FramesPerBuffer;

    template <typename TCondition>
    bool WaitUntil(TCondition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Non-zero, distinct values, so a capture shows exactly which sample went where.
    std::vector<float> Ramp(int count, float sign = 1.0f)
    {
        std::vector<float> values(count);
        for (int i = 0; i < count; ++i)
            values[i] = sign * static_cast<float>(i + 1) / 1024.0f;
        return values;
    }

    // A copy the engine takes over, as it does the loader's clips (it frees them at Shutdown).
    AudioClip ClipOf(const std::vector<float>& values, int channels = 1, int sampleRate = 48000)
    {
        float* samples = new float[values.size()];
        std::copy(values.begin(), values.end(), samples);
        return AudioClip{channels, sampleRate, static_cast<int>(values.size()), samples};
    }

    // [SECTION] The stream callback, driven directly with buffers

    struct CallbackCase
    {
        const char* name;
        int channels;
        int values; // in the clip, all channels together
        bool loop;
        float volume;
        int buffers; // callbacks to run at most
    };

    void PrintTo(const CallbackCase& c, std::ostream* out) { *out << c.name; }

    class PortAudioStreamCallbackTest : public ::testing::TestWithParam<CallbackCase>
    {
    };

    TEST_P(PortAudioStreamCallbackTest, WritesTheClipFrameByFrameThenSilence)
    {
        const CallbackCase& c = GetParam();
        std::vector<float> samples = Ramp(c.values);
        samples[0] = 3.0f; // beyond full scale: must come out scaled, not clipped

        Voice voice;
        voice.playing = true;
        voice.clipId = 1;
        voice.volume = c.volume;
        voice.loop = c.loop;
        voice.samples = samples.data();
        voice.channels = c.channels;
        voice.sampleCount = c.values / c.channels * c.channels;
        voice.positionRight = c.channels > 1 ? 1 : 0;
        const int frames = c.values / c.channels;

        std::vector<float> output;
        int result = paContinue;
        int callbacks = 0;
        while (result == paContinue && callbacks < c.buffers)
        {
            std::vector<float> buffer(2 * BufferFrames, 99.0f); // whatever the library left in it
            result = PortAudioEngine::StreamCallback(nullptr, buffer.data(), BufferFrames, nullptr, 0, &voice);
            output.insert(output.end(), buffer.begin(), buffer.end());
            ++callbacks;
        }

        int expectedFrames = c.loop ? c.buffers * static_cast<int>(BufferFrames) : frames;
        EXPECT_EQ(result, c.loop ? paContinue : paComplete);
        EXPECT_EQ(callbacks, c.loop ? c.buffers : (frames + static_cast<int>(BufferFrames) - 1) / static_cast<int>(BufferFrames));
        for (int frame = 0; frame < static_cast<int>(output.size() / 2); ++frame)
        {
            float left = 0.0f;
            float right = 0.0f;
            if (frame < expectedFrames)
            {
                int k = frame % frames;
                left = samples[k * c.channels] * c.volume;
                right = samples[k * c.channels + (c.channels > 1 ? 1 : 0)] * c.volume;
            }
            ASSERT_EQ(output[2 * frame], left) << "frame " << frame;
            ASSERT_EQ(output[2 * frame + 1], right) << "frame " << frame;
        }
    }

    INSTANTIATE_TEST_SUITE_P(
        Clips, PortAudioStreamCallbackTest,
        ::testing::Values(CallbackCase{"MonoOnceEndingMidBuffer", 1, 100, false, 1.0f, 10},
                          CallbackCase{"MonoOnceEndingOnABufferEdge", 1, 128, false, 1.0f, 10},
                          CallbackCase{"MonoOneSample", 1, 1, false, 1.0f, 10},
                          CallbackCase{"MonoOnceAtHalfVolume", 1, 100, false, 0.5f, 10},
                          CallbackCase{"MonoLoopShorterThanABuffer", 1, 50, true, 1.0f, 5},
                          CallbackCase{"MonoLoopAtHalfVolume", 1, 200, true, 0.5f, 8},
                          CallbackCase{"StereoOnce", 2, 140, false, 1.0f, 10},
                          CallbackCase{"StereoWithAHalfFrameLeftOver", 2, 141, false, 1.0f, 10},
                          CallbackCase{"StereoLoop", 2, 90, true, 0.5f, 4}),
        [](const ::testing::TestParamInfo<CallbackCase>& info) { return info.param.name; });

    TEST(PortAudioStreamCallbackEdges, IdleVoiceCompletesAtOnceWithSilence)
    {
        Voice voice;
        std::vector<float> buffer(2 * BufferFrames, 99.0f);
        EXPECT_EQ(PortAudioEngine::StreamCallback(nullptr, buffer.data(), BufferFrames, nullptr, 0, &voice), paComplete);
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](float x) { return x == 0.0f; }));
    }

    TEST(PortAudioStreamCallbackEdges, FinishedResetsTheVoiceToIdle)
    {
        std::vector<float> samples = Ramp(10);
        Voice voice;
        voice.playing = true;
        voice.clipId = 4;
        voice.volume = 0.9f;
        voice.loop = true;
        voice.samples = samples.data();
        voice.sampleCount = 10;
        voice.positionLeft = 6;
        voice.positionRight = 6;

        PortAudioEngine::StreamFinished(&voice);

        EXPECT_FALSE(voice.playing);
        EXPECT_EQ(voice.clipId, 0u);
        EXPECT_EQ(voice.volume, 0.5f);
        EXPECT_FALSE(voice.loop);
        EXPECT_EQ(voice.positionLeft, 0);
        EXPECT_EQ(voice.positionRight, 0);
        EXPECT_EQ(voice.sampleCount, 0);
    }

    // [SECTION] The engine on the null device

    class PortAudioEngineTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(engine.Init()); }
        void TearDown() override { engine.Shutdown(); }

        int VoicesHolding(uint32_t clipId) const
        {
            int n = 0;
            for (int i = 0; i < PortAudioEngine::VoiceCount; ++i)
                n += engine.GetVoice(i).clipId == clipId ? 1 : 0;
            return n;
        }
        bool AllIdle() const
        {
            for (int i = 0; i < PortAudioEngine::VoiceCount; ++i)
                if (engine.GetVoice(i).playing)
                    return false;
            return true;
        }

        PortAudioEngine engine;
        std::vector<float> shortValues = Ramp(300);
        std::vector<float> loopValues = Ramp(100);
    };

    TEST_F(PortAudioEngineTest, ClipIdsCountFromOneInCallOrder)
    {
        std::vector<float> a = Ramp(1);
        EXPECT_EQ(engine.AddClip(ClipOf(a)), 1u);
        EXPECT_EQ(engine.AddClip(ClipOf(a)), 2u);
        EXPECT_EQ(engine.AddClip(ClipOf(a)), 3u);
    }

    TEST_F(PortAudioEngineTest, ElevenQuickPlaysTakeTheTenVoicesAndDropTheEleventh)
    {
        uint32_t music = engine.AddClip(ClipOf(loopValues));
        for (int i = 0; i < 11; ++i)
            engine.Play(music, 0.5f, true);
        EXPECT_EQ(VoicesHolding(music), 10);
        for (int i = 0; i < PortAudioEngine::VoiceCount; ++i)
            EXPECT_TRUE(engine.GetVoice(i).playing) << "voice " << i;

        // The dropped request is gone, not queued: freeing a voice does not bring it back.
        engine.Stop(music);
        ASSERT_TRUE(WaitUntil([&] { return !engine.GetVoice(0).playing; }));
        EXPECT_EQ(VoicesHolding(music), 9);
    }

    TEST_F(PortAudioEngineTest, FinishedEffectsFreeTheirVoicesForLaterPlays)
    {
        uint32_t effect = engine.AddClip(ClipOf(shortValues));
        // Three rounds over every voice: a stream that ended by itself must start again.
        for (int round = 0; round < 3; ++round)
        {
            for (int i = 0; i < PortAudioEngine::VoiceCount; ++i)
                engine.Play(effect, 1.0f, false);
            ASSERT_TRUE(WaitUntil([&] { return AllIdle(); })) << "round " << round;
            EXPECT_EQ(VoicesHolding(effect), 0);
        }
        uint32_t music = engine.AddClip(ClipOf(loopValues));
        for (int i = 0; i < PortAudioEngine::VoiceCount; ++i)
            engine.Play(music, 1.0f, true);
        EXPECT_EQ(VoicesHolding(music), 10);
    }

    TEST_F(PortAudioEngineTest, StopEndsOnlyTheLowestNumberedVoiceHoldingTheClip)
    {
        uint32_t a = engine.AddClip(ClipOf(loopValues));
        uint32_t b = engine.AddClip(ClipOf(loopValues));
        engine.Play(a, 1.0f, true); // voice 0
        engine.Play(b, 1.0f, true); // voice 1
        engine.Play(a, 1.0f, true); // voice 2

        engine.Stop(a);
        ASSERT_TRUE(WaitUntil([&] { return !engine.GetVoice(0).playing; }));
        EXPECT_EQ(engine.GetVoice(1).clipId, b);
        EXPECT_EQ(engine.GetVoice(2).clipId, a);
        EXPECT_TRUE(engine.GetVoice(2).playing);

        engine.Stop(99); // no voice holds it
        engine.Stop(0);  // names no clip, even though idle voices hold 0
        EXPECT_TRUE(engine.GetVoice(1).playing);
        EXPECT_TRUE(engine.GetVoice(2).playing);

        engine.Stop(a);
        ASSERT_TRUE(WaitUntil([&] { return !engine.GetVoice(2).playing; }));
        EXPECT_TRUE(engine.GetVoice(1).playing);
        engine.Stop(b);
        EXPECT_TRUE(WaitUntil([&] { return AllIdle(); }));
    }

    TEST_F(PortAudioEngineTest, UnknownIdsAndEmptyClipsTakeNoVoice)
    {
        std::vector<float> one = Ramp(1);
        uint32_t noSamples = engine.AddClip(AudioClip{1, 48000, 0, nullptr});
        uint32_t zeroCount = engine.AddClip(AudioClip{1, 48000, 0, ClipOf(one).samples});
        uint32_t halfFrame = engine.AddClip(AudioClip{2, 48000, 1, ClipOf(one).samples}); // stereo, one value

        engine.Play(0, 1.0f, true);
        engine.Play(4242, 1.0f, true);
        engine.Play(noSamples, 1.0f, true);
        engine.Play(zeroCount, 1.0f, true);
        engine.Play(halfFrame, 1.0f, true);
        EXPECT_TRUE(AllIdle());

        // Still usable, from voice 0.
        uint32_t music = engine.AddClip(ClipOf(loopValues));
        engine.Play(music, 1.0f, true);
        EXPECT_EQ(engine.GetVoice(0).clipId, music);
    }

    TEST(PortAudioEngineWithoutDevice, InitPrintsNoDefaultDeviceAndFails)
    {
        // The system's own ALSA configuration: on a machine without a sound card it offers no device.
        const char* previous = std::getenv("ALSA_CONFIG_PATH");
        std::string restore = previous ? previous : "";
        setenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf", 1);

        ASSERT_EQ(Pa_Initialize(), paNoError);
        int devices = Pa_GetDeviceCount();
        Pa_Terminate();
        if (devices > 0)
        {
            restore.empty() ? unsetenv("ALSA_CONFIG_PATH") : setenv("ALSA_CONFIG_PATH", restore.c_str(), 1);
            GTEST_SKIP() << "this machine has a sound card";
        }

        PortAudioEngine engine;
        testing::internal::CaptureStdout();
        bool initialised = engine.Init();
        std::string console = testing::internal::GetCapturedStdout();

        EXPECT_FALSE(initialised);
        EXPECT_NE(console.find("PortAudio error: No default device found\n"), std::string::npos) << console;
        EXPECT_EQ(Pa_GetDeviceCount(), paNotInitialized); // Init terminated PortAudio again
        engine.Play(1, 1.0f, false); // harmless after a failed Init
        engine.Shutdown();

        restore.empty() ? unsetenv("ALSA_CONFIG_PATH") : setenv("ALSA_CONFIG_PATH", restore.c_str(), 1);
    }

    // [SECTION] The ALSA configuration, checked before the audio library can assert on it

    struct ConfigCase
    {
        const char* name;
        // "@" stands for a readable file, "|" for a FIFO, "%" for an empty file and "!" for a
        // damaged one, each made by the test
        std::string configPath;
        bool readable;
        const char* named;      // the file the line names, when not readable
        const char* why = "";   // after the name when the files read but cannot be used
    };

    void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.name; }

    class AudioConfigurationTest : public ::testing::TestWithParam<ConfigCase>
    {
    };

    TEST_P(AudioConfigurationTest, EveryListedFileMustBeReadable)
    {
        const ConfigCase& c = GetParam();
        const std::string readableFile = ALSA_NULL_CONFIG;
        std::string path = c.configPath;
        for (size_t at = path.find('@'); at != std::string::npos; at = path.find('@'))
            path.replace(at, 1, readableFile);
        const std::string stem = testing::TempDir() + "zorva-alsa-" + std::to_string(::getpid());
        const std::string fifo = stem + "-fifo";
        const std::string empty = stem + "-empty.conf";
        const std::string damaged = stem + "-damaged.conf";
        if (path.find('|') != std::string::npos)
        {
            ::unlink(fifo.c_str());
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        }
        std::ofstream(empty, std::ios::trunc).flush();
        std::ofstream(damaged, std::ios::trunc) << "pcm.!default {\n";
        std::string named = c.named;
        for (std::string* text : {&path, &named})
            for (auto [mark, file] : {std::pair{'|', &fifo}, std::pair{'%', &empty}, std::pair{'!', &damaged}})
                for (size_t at = text->find(mark); at != std::string::npos; at = text->find(mark, at + file->size()))
                    text->replace(at, 1, *file);

        testing::internal::CaptureStdout();
        bool readable = Zorva::AudioConfigurationReadable(c.configPath == "<null>" ? nullptr : path.c_str());
        std::string console = testing::internal::GetCapturedStdout();
        for (const std::string* file : {&fifo, &empty, &damaged})
            ::unlink(file->c_str());

        EXPECT_EQ(readable, c.readable);
        if (c.readable)
            EXPECT_EQ(console, "");
        else if (*c.why == '\0')
            EXPECT_EQ(console, "Audio: cannot read the ALSA configuration " + named + " (named by ALSA_CONFIG_PATH)\n");
        else
            EXPECT_EQ(console, "Audio: cannot use the ALSA configuration " + named + " (named by ALSA_CONFIG_PATH): " +
                                   c.why + "\n");
    }

    INSTANTIATE_TEST_SUITE_P(
        Paths, AudioConfigurationTest,
        ::testing::Values(ConfigCase{"Unset", "<null>", true, ""}, ConfigCase{"Empty", "", true, ""},
                          ConfigCase{"OneReadableFile", "@", true, ""},
                          ConfigCase{"Missing", "/nonexistent/alsa.conf", false, "/nonexistent/alsa.conf"},
                          ConfigCase{"MissingAfterAReadableOne", "@:/nonexistent/b.conf", false, "/nonexistent/b.conf"},
                          ConfigCase{"EmptyEntriesAreSkipped", ":@::@:", true, ""},
                          // ALSA asserts on a folder and would wait for ever on a FIFO or read a
                          // device without end: each is refused like a missing file.
                          ConfigCase{"Folder", "@:/usr/share", false, "/usr/share"},
                          ConfigCase{"Device", "/dev/zero", false, "/dev/zero"},
                          ConfigCase{"Fifo", "|", false, "|"},
                          // PortAudio asserts when no PCM device is defined at all.
                          ConfigCase{"EmptyFile", "%", false, "%", "it defines no sound device"},
                          ConfigCase{"EmptyAfterAReadableOne", "@:%", true, ""},
                          ConfigCase{"Damaged", "!", false, "!", "it is damaged"}),
        [](const ::testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

    TEST(PortAudioEngineBadConfiguration, InitFailsWithOneLineBeforeTheAudioLibraryStarts)
    {
        const char* previous = std::getenv("ALSA_CONFIG_PATH");
        std::string restore = previous ? previous : "";
        setenv("ALSA_CONFIG_PATH", "/nonexistent/alsa.conf", 1);

        PortAudioEngine engine;
        testing::internal::CaptureStdout();
        bool initialised = engine.Init();
        std::string console = testing::internal::GetCapturedStdout();
        restore.empty() ? unsetenv("ALSA_CONFIG_PATH") : setenv("ALSA_CONFIG_PATH", restore.c_str(), 1);

        EXPECT_FALSE(initialised);
        EXPECT_EQ(console,
                  "Audio: cannot read the ALSA configuration /nonexistent/alsa.conf (named by ALSA_CONFIG_PATH)\n");
        EXPECT_EQ(Pa_GetDeviceCount(), paNotInitialized); // the library was never started
        engine.Shutdown();
    }

    // [SECTION] What the streams really played, captured by ALSA's file device

    struct Frame
    {
        float left;
        float right;
    };

    struct Capture
    {
        std::string file;
        std::vector<Frame> frames;
    };

    class PortAudioCaptureTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const char* previous = std::getenv("ALSA_CONFIG_PATH");
            m_previousConfig = previous ? previous : "";
            m_dir = std::filesystem::temp_directory_path() / ("zorva-capture-" + std::to_string(::getpid()));
            std::filesystem::remove_all(m_dir);
            std::filesystem::create_directories(m_dir);

            // Every stream the engine opens gets its own file, named after its rate and channel count.
            std::string config = (m_dir / "alsa-file.conf").string();
            std::ofstream(config) << "</usr/share/alsa/alsa.conf>\n"
                                     "pcm.!default {\n"
                                     "    type file\n"
                                     "    slave.pcm \"null\"\n"
                                     "    file \""
                                  << (m_dir / "stream-%r-%c.raw").string()
                                  << "\"\n"
                                     "    format \"raw\"\n"
                                     "    truncate false\n"
                                     "}\n";
            setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
            ASSERT_TRUE(engine.Init());
        }

        void TearDown() override
        {
            engine.Shutdown();
            std::filesystem::remove_all(m_dir);
            if (m_previousConfig.empty())
                unsetenv("ALSA_CONFIG_PATH");
            else
                setenv("ALSA_CONFIG_PATH", m_previousConfig.c_str(), 1);
        }

        // Streams that played anything at all; readable once the engine is shut down (files are flushed).
        std::vector<Capture> Captures() const
        {
            std::vector<Capture> captures;
            for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            {
                if (entry.path().extension() == ".conf")
                    continue;
                std::ifstream in(entry.path(), std::ios::binary);
                std::vector<Frame> frames(entry.file_size() / sizeof(Frame));
                in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(Frame)));
                bool audible = std::any_of(frames.begin(), frames.end(),
                                           [](const Frame& f) { return f.left != 0.0f || f.right != 0.0f; });
                if (audible)
                    captures.push_back({entry.path().filename().string(), std::move(frames)});
            }
            return captures;
        }

        uintmax_t BytesCaptured() const
        {
            uintmax_t bytes = 0;
            for (const auto& entry : std::filesystem::directory_iterator(m_dir))
                bytes += entry.path().extension() == ".conf" ? 0 : entry.file_size();
            return bytes;
        }

        // The frames between the first and the last audible one.
        static std::vector<Frame> Audible(const std::vector<Frame>& frames)
        {
            auto audible = [](const Frame& f) { return f.left != 0.0f || f.right != 0.0f; };
            auto first = std::find_if(frames.begin(), frames.end(), audible);
            auto last = std::find_if(frames.rbegin(), frames.rend(), audible).base();
            return first < last ? std::vector<Frame>(first, last) : std::vector<Frame>();
        }

        PortAudioEngine engine;

    private:
        std::filesystem::path m_dir;
        std::string m_previousConfig;
    };

    TEST_F(PortAudioCaptureTest, OneShotPlaysEachSampleOnceOnBothChannelsAndAgainFromTheStart)
    {
        std::vector<float> values = Ramp(1000);
        uint32_t effect = engine.AddClip(ClipOf(values));

        engine.Play(effect, 0.5f, false);
        ASSERT_TRUE(WaitUntil([&] { return !engine.GetVoice(0).playing; }));
        engine.Play(effect, 0.5f, false); // the same voice, which must start again from sample 0
        ASSERT_TRUE(WaitUntil([&] { return !engine.GetVoice(0).playing; }));
        engine.Shutdown();

        std::vector<Capture> captures = Captures();
        ASSERT_EQ(captures.size(), 1u);
        EXPECT_NE(captures[0].file.find("48000-2"), std::string::npos) << captures[0].file;

        std::vector<Frame> played;
        for (const Frame& f : captures[0].frames)
            if (f.left != 0.0f || f.right != 0.0f)
                played.push_back(f);
        ASSERT_EQ(played.size(), 2 * values.size()); // n frames per play, nothing more
        for (size_t i = 0; i < played.size(); ++i)
        {
            float expected = values[i % values.size()] * 0.5f;
            ASSERT_EQ(played[i].left, expected) << "frame " << i;
            ASSERT_EQ(played[i].right, expected) << "frame " << i;
        }
    }

    TEST_F(PortAudioCaptureTest, LoopWrapsWithoutAGapUntilStopped)
    {
        std::vector<float> values = Ramp(100);
        uint32_t music = engine.AddClip(ClipOf(values));

        engine.Play(music, 1.0f, true);
        // Many wraps' worth reaches the file before the stop.
        ASSERT_TRUE(WaitUntil([&] { return BytesCaptured() > 64 * 1024; }));
        engine.Stop(music);
        ASSERT_TRUE(WaitUntil([&] { return !engine.GetVoice(0).playing; }));
        engine.Shutdown();

        std::vector<Capture> captures = Captures();
        ASSERT_EQ(captures.size(), 1u);
        std::vector<Frame> played = Audible(captures[0].frames);
        ASSERT_GT(played.size(), 20 * values.size());
        for (size_t i = 0; i < played.size(); ++i)
        {
            ASSERT_EQ(played[i].left, values[i % values.size()]) << "frame " << i;
            ASSERT_EQ(played[i].right, values[i % values.size()]) << "frame " << i;
        }
    }

    TEST_F(PortAudioCaptureTest, EachClipPlaysAtItsOwnRateAndChannelLayout)
    {
        // Stereo at 22050 Hz: left counts up, right counts down.
        std::vector<float> stereo(2 * 300);
        for (int i = 0; i < 300; ++i)
        {
            stereo[2 * i] = static_cast<float>(i + 1) / 1024.0f;
            stereo[2 * i + 1] = -static_cast<float>(i + 1) / 1024.0f;
        }
        std::vector<float> mono = Ramp(200);
        uint32_t stereoClip = engine.AddClip(ClipOf(stereo, 2, 22050));
        uint32_t monoClip = engine.AddClip(ClipOf(mono, 1, 32000));

        engine.Play(stereoClip, 1.0f, false);
        ASSERT_TRUE(WaitUntil([&] { return !engine.GetVoice(0).playing; }));
        engine.Play(monoClip, 1.0f, false); // voice 0 again, its stream re-opened for the new rate
        ASSERT_TRUE(WaitUntil([&] { return !engine.GetVoice(0).playing; }));
        engine.Shutdown();

        std::vector<Capture> captures = Captures();
        ASSERT_EQ(captures.size(), 2u);
        std::sort(captures.begin(), captures.end(), [](const Capture& a, const Capture& b) {
            return a.file.find("22050") != std::string::npos && b.file.find("22050") == std::string::npos;
        });
        EXPECT_NE(captures[0].file.find("22050-2"), std::string::npos) << captures[0].file;
        EXPECT_NE(captures[1].file.find("32000-2"), std::string::npos) << captures[1].file;

        std::vector<Frame> stereoPlayed = Audible(captures[0].frames);
        ASSERT_EQ(stereoPlayed.size(), 300u);
        for (size_t i = 0; i < stereoPlayed.size(); ++i)
        {
            ASSERT_EQ(stereoPlayed[i].left, stereo[2 * i]) << "frame " << i;
            ASSERT_EQ(stereoPlayed[i].right, stereo[2 * i + 1]) << "frame " << i;
        }
        std::vector<Frame> monoPlayed = Audible(captures[1].frames);
        ASSERT_EQ(monoPlayed.size(), 200u);
        for (size_t i = 0; i < monoPlayed.size(); ++i)
        {
            ASSERT_EQ(monoPlayed[i].left, mono[i]) << "frame " << i;
            ASSERT_EQ(monoPlayed[i].right, mono[i]) << "frame " << i;
        }
    }
}
