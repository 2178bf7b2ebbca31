// The mixer, called directly, and PortAudioEngine on a real PortAudio stream. ctest points ALSA at its null
// device (tests/e2e/alsa-null.conf); the capture tests switch to ALSA's file device for themselves and read
// back exactly what the stream played. The null device consumes audio as fast as it is written, so a clip
// plays in microseconds; every wait below polls with a generous deadline instead of sleeping for a fixed time.
//
// [SECTION] The mixer, driven directly with buffers
// [SECTION] The engine on the null device
// [SECTION] The ALSA configuration, checked before the audio library can assert on it
// [SECTION] What the streams really played, captured by ALSA's file device

#include "Engine/Loader.h"
#include "Platform/PortAudio/PortAudioEngine.h"

#include <gtest/gtest.h>

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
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

    // [SECTION] The mixer, driven directly with buffers

    using Zorva::AudioMixer;
    using Zorva::MixerClip;

    constexpr int Delay = AudioMixer::LimiterLookahead;
    constexpr float Loud = std::numeric_limits<float>::infinity(); // the engine's importance of music

    MixerClip MixerClipOf(const std::vector<float>& values, int channels = 1, int sampleRate = 48000)
    {
        return MixerClip{values.data(), static_cast<int>(values.size()) / channels, channels, sampleRate};
    }

    // Interleaved stereo frames of `frames` frames, mixed in the engine's buffer size.
    std::vector<float> MixFrames(AudioMixer& mixer, int frames)
    {
        std::vector<float> out(2 * static_cast<size_t>(frames), 99.0f); // whatever the library left there
        for (int done = 0; done < frames; done += static_cast<int>(BufferFrames))
            mixer.Mix(out.data() + 2 * done, std::min<unsigned long>(BufferFrames, frames - done));
        return out;
    }

    struct MixCase
    {
        const char* name;
        int channels;
        int values; // in the clip, all channels together
        bool loop;
        float volume;
        int rate; // the clip's; the mixer runs at 48000
    };

    void PrintTo(const MixCase& c, std::ostream* out) { *out << c.name; }

    class PortAudioMixerClipTest : public ::testing::TestWithParam<MixCase>
    {
    };

    TEST_P(PortAudioMixerClipTest, WritesTheClipFrameByFrameAfterTheLookaheadThenSilence)
    {
        const MixCase& c = GetParam();
        std::vector<float> samples = Ramp(c.values);
        samples[0] = 0.75f; // loud, but alone under the limiter's ceiling: must come out untouched
        const int frames = c.values / c.channels;
        const int stretch = 48000 / c.rate; // output frames per clip frame

        AudioMixer mixer;
        ASSERT_EQ(mixer.Play(1, MixerClipOf(samples, c.channels, c.rate), c.volume, 1.0f, c.loop), 0);
        const int total = Delay + 3 * frames * stretch + 200;
        std::vector<float> out = MixFrames(mixer, total);

        for (int frame = 0; frame < total; ++frame)
        {
            float left = 0.0f;
            float right = 0.0f;
            int played = frame - Delay;
            if (played >= 0 && (c.loop || played < frames * stretch))
            {
                // At half the rate a clip frame is followed by the halfway point to the next one.
                int k = (played / stretch) % frames;
                bool between = played % stretch != 0;
                int next = k + 1 < frames ? k + 1 : (c.loop ? 0 : k);
                int r = c.channels > 1 ? 1 : 0;
                left = samples[k * c.channels];
                right = samples[k * c.channels + r];
                if (between)
                {
                    left += (samples[next * c.channels] - left) * 0.5f;
                    right += (samples[next * c.channels + r] - right) * 0.5f;
                }
                left *= c.volume;
                right *= c.volume;
            }
            ASSERT_EQ(out[2 * frame], left) << "frame " << frame;
            ASSERT_EQ(out[2 * frame + 1], right) << "frame " << frame;
        }
        EXPECT_EQ(mixer.GetVoice(0).playing, c.loop);
    }

    INSTANTIATE_TEST_SUITE_P(
        Clips, PortAudioMixerClipTest,
        ::testing::Values(MixCase{"MonoOnceEndingMidBuffer", 1, 100, false, 1.0f, 48000},
                          MixCase{"MonoOnceEndingOnABufferEdge", 1, 128, false, 1.0f, 48000},
                          MixCase{"MonoOneSample", 1, 1, false, 1.0f, 48000},
                          MixCase{"MonoOnceAtHalfVolume", 1, 100, false, 0.5f, 48000},
                          MixCase{"MonoLoopShorterThanABuffer", 1, 50, true, 1.0f, 48000},
                          MixCase{"MonoLoopAtHalfVolume", 1, 200, true, 0.5f, 48000},
                          MixCase{"StereoOnce", 2, 140, false, 1.0f, 48000},
                          MixCase{"StereoLoop", 2, 90, true, 0.5f, 48000},
                          MixCase{"MonoAtHalfTheRate", 1, 100, false, 1.0f, 24000},
                          MixCase{"StereoLoopAtHalfTheRate", 2, 60, true, 1.0f, 24000}),
        [](const ::testing::TestParamInfo<MixCase>& info) { return info.param.name; });

    // The game's own explosion, as the loader decodes it.
    std::vector<float> ShippedExplosion()
    {
        std::ifstream in(std::string(ZORVA_AUDIO_DIR) + "/explosionCrunch_000.ogg", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Zorva::AudioClip clip;
        if (!Zorva::Loader::DecodeAudio(bytes.data(), bytes.size(), &clip))
            return {};
        std::vector<float> values(clip.samples, clip.samples + clip.sampleCount);
        delete[] clip.samples;
        return values;
    }

    TEST(PortAudioMixerLimiter, FiftyExplosionsInOneStepNeverPassFullScale)
    {
        std::vector<float> explosion = ShippedExplosion();
        ASSERT_FALSE(explosion.empty());
        std::vector<float> music = Ramp(4800);
        for (float& x : music)
            x = 0.2f * std::sin(x * 3000.0f);

        AudioMixer mixer;
        mixer.Play(1, MixerClipOf(music), 1.0f, Loud, true);
        MixFrames(mixer, 4800);
        for (int i = 0; i < 50; ++i)
            mixer.Play(2, MixerClipOf(explosion), 1.0f, 1.0f, false);
        for (int v = 0; v < AudioMixer::VoiceCount; ++v)
            EXPECT_TRUE(mixer.GetVoice(v).playing) << "voice " << v;
        EXPECT_EQ(mixer.GetVoice(0).clipId, 1u) << "the music keeps its voice";

        // Nine explosions in step: their sum would reach several times full scale.
        float rawPeak = 0.0f;
        for (float x : explosion)
            rawPeak = std::max(rawPeak, 9.0f * std::fabs(x));
        ASSERT_GT(rawPeak, 1.5f);

        std::vector<float> out = MixFrames(mixer, static_cast<int>(explosion.size()) + 48000);
        float peak = 0.0f;
        for (float x : out)
            peak = std::max(peak, std::fabs(x));
        EXPECT_LE(peak, AudioMixer::LimiterCeiling * 1.0001f);
        EXPECT_GT(peak, 0.5f * AudioMixer::LimiterCeiling); // held at the ceiling, not silenced
        for (int v = 1; v < AudioMixer::VoiceCount; ++v)
            EXPECT_FALSE(mixer.GetVoice(v).playing) << "voice " << v;
    }

    TEST(PortAudioMixerLimiter, ALoneEffectPassesBitForBitEvenAfterABurst)
    {
        std::vector<float> explosion = ShippedExplosion();
        ASSERT_FALSE(explosion.empty());
        const int length = static_cast<int>(explosion.size());

        AudioMixer mixer;
        for (int round = 0; round < 2; ++round)
        {
            mixer.Play(1, MixerClipOf(explosion), 1.0f, 1.0f, false);
            std::vector<float> out = MixFrames(mixer, length + Delay + 100);
            for (int frame = 0; frame < length + Delay + 100; ++frame)
            {
                float expected = frame >= Delay && frame - Delay < length ? explosion[frame - Delay] : 0.0f;
                ASSERT_EQ(out[2 * frame], expected) << "round " << round << " frame " << frame;
                ASSERT_EQ(out[2 * frame + 1], expected) << "round " << round << " frame " << frame;
            }
            // A burst that the limiter must hold down, then a second's rest for its gain to come back.
            for (int i = 0; i < 10; ++i)
                mixer.Play(1, MixerClipOf(explosion), 1.0f, 1.0f, false);
            MixFrames(mixer, length + 48000);
        }
    }

    TEST(PortAudioMixerLimiter, GainFallsAheadOfAStepAndComesBackSmoothly)
    {
        // A quiet tone, then ten voices of a loud one at once: the quiet tone leading in must already be
        // turned down a little before the step (look-ahead), and after the loud part ends the gain
        // climbs back without a jump.
        std::vector<float> tone(48000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.1f * std::sin(static_cast<float>(i) * 0.05f);
        std::vector<float> loud(4800);
        for (size_t i = 0; i < loud.size(); ++i)
            loud[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);

        AudioMixer mixer;
        mixer.Play(1, MixerClipOf(tone), 1.0f, Loud, true);
        MixFrames(mixer, 1000);
        for (int i = 0; i < 9; ++i)
            mixer.Play(2, MixerClipOf(loud), 1.0f, 1.0f, false);
        std::vector<float> out = MixFrames(mixer, 48000);

        // Gain = output over what the voices sum to, sampled where the sum is far from zero.
        float largestStep = 0.0f; // per frame
        float previousGain = 1.0f;
        int previousFrame = 0;
        float lowest = 1.0f;
        for (int frame = 0; frame < 48000; ++frame)
        {
            int played = 1000 + frame - Delay; // frame of the tone; the loud part began at tone frame 1000
            int inLoud = frame - Delay;
            float sum = tone[played % 48000] + (inLoud >= 0 && inLoud < 4800 ? 9.0f * loud[inLoud] : 0.0f);
            if (std::fabs(sum) < 0.05f)
                continue;
            float gain = out[2 * frame] / sum;
            lowest = std::min(lowest, gain);
            largestStep = std::max(largestStep, std::fabs(gain - previousGain) / static_cast<float>(frame - previousFrame));
            previousGain = gain;
            previousFrame = frame;
        }
        EXPECT_LT(lowest, 0.25f);                // held down hard during the burst
        EXPECT_LT(largestStep, 1.0f / Delay);    // never a jump: at most the whole range over the look-ahead
        EXPECT_FLOAT_EQ(previousGain, 1.0f);     // and back to unity within the second
    }

    TEST(PortAudioMixerVoices, ElevenLoopsTakeTheTenVoicesAndDropTheEleventh)
    {
        std::vector<float> loop = Ramp(100);
        AudioMixer mixer;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(mixer.Play(static_cast<uint32_t>(i + 1), MixerClipOf(loop), 0.5f, Loud, true), i);
        EXPECT_EQ(mixer.Play(11, MixerClipOf(loop), 0.5f, Loud, true), -1); // music is never stolen
        EXPECT_EQ(mixer.Play(12, MixerClipOf(loop), 1.0f, 5.0f, false), -1);
        MixFrames(mixer, 500);
        for (int v = 0; v < AudioMixer::VoiceCount; ++v)
            EXPECT_EQ(mixer.GetVoice(v).clipId, static_cast<uint32_t>(v + 1));
    }

    struct StealCase
    {
        const char* name;
        std::vector<float> busy; // importance of voices 0..9, in play order; inf = music
        float incoming;
        int expected; // voice taken, -1 = dropped
    };

    void PrintTo(const StealCase& c, std::ostream* out) { *out << c.name; }

    class PortAudioMixerStealTest : public ::testing::TestWithParam<StealCase>
    {
    };

    TEST_P(PortAudioMixerStealTest, TakesTheLeastImportantThenTheOldest)
    {
        const StealCase& c = GetParam();
        std::vector<float> clip = Ramp(48000);
        AudioMixer mixer;
        for (size_t v = 0; v < c.busy.size(); ++v)
            mixer.Play(static_cast<uint32_t>(v + 1), MixerClipOf(clip), 0.1f, c.busy[v], std::isinf(c.busy[v]));
        MixFrames(mixer, 64);
        EXPECT_EQ(mixer.Play(99, MixerClipOf(clip), 0.1f, c.incoming, false), c.expected);
        if (c.expected >= 0)
        {
            EXPECT_EQ(mixer.GetVoice(c.expected).clipId, 99u);
        }
    }

    INSTANTIATE_TEST_SUITE_P(
        Voices, PortAudioMixerStealTest,
        ::testing::Values(
            StealCase{"AFreeVoiceFirst", {1, 1, 1}, 0.1f, 3},
            StealCase{"EqualsGiveUpTheOldest", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 0.5f, 0},
            StealCase{"TheQuietestGoes", {Loud, 1, 1, 0.3f, 1, 0.1f, 1, 0.1f, 1, 1}, 0.3f, 5},
            StealCase{"AQuieterSoundStealsNothingLouder", {Loud, 1, 1, 0.3f, 1, 0.3f, 1, 0.8f, 1, 1}, 0.1f, -1},
            StealCase{"MusicStealsAnEffect", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, Loud, 0},
            StealCase{"NothingStealsMusic", {Loud, Loud, Loud, Loud, Loud, Loud, Loud, Loud, Loud, Loud}, 1.0f, -1}),
        [](const ::testing::TestParamInfo<StealCase>& info) { return info.param.name; });

    TEST(PortAudioMixerVoices, StopFadesOnlyTheLowestNumberedVoiceWithoutAClick)
    {
        std::vector<float> level(1000, 0.25f);
        AudioMixer mixer;
        mixer.Play(7, MixerClipOf(level), 1.0f, Loud, true); // voice 0
        mixer.Play(8, MixerClipOf(level), 1.0f, Loud, true); // voice 1
        mixer.Play(7, MixerClipOf(level), 1.0f, Loud, true); // voice 2
        MixFrames(mixer, 500);

        EXPECT_FALSE(mixer.Stop(99));
        EXPECT_FALSE(mixer.Stop(0));
        EXPECT_TRUE(mixer.Stop(7));
        EXPECT_TRUE(mixer.Stop(7)); // the second goes to voice 2, not voice 0 again
        EXPECT_FALSE(mixer.Stop(7));
        std::vector<float> out = MixFrames(mixer, 1000);
        EXPECT_FALSE(mixer.GetVoice(0).playing);
        EXPECT_TRUE(mixer.GetVoice(1).playing);
        EXPECT_FALSE(mixer.GetVoice(2).playing);

        // From 0.75 down to 0.25 in small steps, never a jump.
        float largestStep = 0.0f;
        for (size_t frame = 1; frame < out.size() / 2; ++frame)
            largestStep = std::max(largestStep, std::fabs(out[2 * frame] - out[2 * frame - 2]));
        EXPECT_FLOAT_EQ(out[0], 0.75f);
        EXPECT_FLOAT_EQ(out[out.size() - 2], 0.25f);
        EXPECT_LE(largestStep, 0.5f / AudioMixer::FadeFrames * 1.01f);
    }

    // A stop is never lost to a full queue: a looping sound asked to stop while the audio thread
    // lags behind the plays still ends (it played on for good, and the stream with it).
    TEST(PortAudioMixer, AStopWithTheQueueFullStillEndsALoop)
    {
        std::vector<float> music = Ramp(100);
        std::vector<float> effect = Ramp(300);
        AudioMixer mixer;
        ASSERT_EQ(mixer.Play(2, MixerClipOf(music), 0.2f, Loud, true), 0);
        MixFrames(mixer, 64);
        int plays = 0;
        while (plays < 10000 && mixer.Play(1, MixerClipOf(effect), 0.1f, 0.5f, false) >= 0)
            ++plays;
        ASSERT_LT(plays, 10000) << "the queue never filled";
        EXPECT_TRUE(mixer.Stop(2));
        std::vector<float> buffer(2 * BufferFrames);
        int buffers = 0;
        while (buffers < 1000 && mixer.Mix(buffer.data(), BufferFrames))
            ++buffers;
        EXPECT_LT(buffers, 1000) << "the loop played on";
        EXPECT_FALSE(mixer.GetVoice(0).playing);
    }

    TEST(PortAudioMixerThreads, PlaysFromOneThreadWhileAnotherMixes)
    {
        std::vector<float> effect = Ramp(300);
        std::vector<float> music = Ramp(100);
        AudioMixer mixer;
        std::atomic<bool> done{false};
        std::thread audio([&] {
            std::vector<float> buffer(2 * BufferFrames);
            while (!done.load())
                mixer.Mix(buffer.data(), BufferFrames);
            // Drain what is left, as the stream would.
            while (mixer.Mix(buffer.data(), BufferFrames) || mixer.HasPendingCommands())
            {
            }
        });
        for (int i = 0; i < 2000; ++i)
        {
            mixer.Play(1, MixerClipOf(effect), 0.1f + 0.001f * static_cast<float>(i % 7), 1.0f, false);
            if (i % 100 == 0)
                mixer.Play(2, MixerClipOf(music), 0.2f, Loud, true);
            if (i % 100 == 50)
                mixer.Stop(2);
            if (i % 10 == 0)
                std::this_thread::yield();
        }
        while (mixer.Stop(2))
        {
        }
        done.store(true);
        audio.join();
        for (int v = 0; v < AudioMixer::VoiceCount; ++v)
            EXPECT_FALSE(mixer.GetVoice(v).playing) << "voice " << v;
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
                          ConfigCase{"EmptyEntriesAreSkipped", "::@:", true, ""},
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
        // Closing a stream drops what it has not yet handed to the device.
        ASSERT_TRUE(WaitUntil([&] { return !engine.IsSounding(); }));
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
        // Closing a stream drops what it has not yet handed to the device.
        ASSERT_TRUE(WaitUntil([&] { return !engine.IsSounding(); }));
        engine.Shutdown();

        std::vector<Capture> captures = Captures();
        ASSERT_EQ(captures.size(), 1u);
        std::vector<Frame> played = Audible(captures[0].frames);
        ASSERT_GT(played.size(), 20 * values.size());
        // The stop fades the last frames out instead of cutting them.
        for (size_t i = 0; i + Zorva::AudioMixer::FadeFrames < played.size(); ++i)
        {
            ASSERT_EQ(played[i].left, values[i % values.size()]) << "frame " << i;
            ASSERT_EQ(played[i].right, values[i % values.size()]) << "frame " << i;
        }
    }

    TEST_F(PortAudioCaptureTest, SoundsPlayingTogetherAreMixedIntoOneStream)
    {
        // Stereo: left counts up, right counts down; and a mono clip over it, later.
        std::vector<float> stereo(2 * 300);
        for (int i = 0; i < 300; ++i)
        {
            stereo[2 * i] = static_cast<float>(i + 1) / 1024.0f;
            stereo[2 * i + 1] = -static_cast<float>(i + 1) / 1024.0f;
        }
        const float hum = 1.0f / 4096.0f;
        std::vector<float> mono(100, hum);
        uint32_t stereoClip = engine.AddClip(ClipOf(stereo, 2));
        uint32_t monoClip = engine.AddClip(ClipOf(mono));
        EXPECT_EQ(engine.GetOutputRate(), 48000.0);

        engine.Play(monoClip, 1.0f, true);
        engine.Play(stereoClip, 1.0f, false);
        ASSERT_TRUE(WaitUntil([&] { return !engine.GetVoice(1).playing; }));
        engine.Stop(monoClip);
        ASSERT_TRUE(WaitUntil([&] { return !engine.GetVoice(0).playing; }));
        // Closing a stream drops what it has not yet handed to the device.
        ASSERT_TRUE(WaitUntil([&] { return !engine.IsSounding(); }));
        engine.Shutdown();

        std::vector<Capture> captures = Captures();
        ASSERT_EQ(captures.size(), 1u);
        EXPECT_NE(captures[0].file.find("48000-2"), std::string::npos) << captures[0].file;
        std::vector<Frame> played = Audible(captures[0].frames);
        // The stereo clip starts in the same buffer as the hum or a later one: where the channels part.
        size_t start = 0;
        while (start < played.size() && played[start].left == played[start].right)
        {
            ASSERT_EQ(played[start].left, hum) << "frame " << start;
            ++start;
        }
        ASSERT_LT(start + 300, played.size());
        for (size_t i = 0; i < 300; ++i)
        {
            ASSERT_EQ(played[start + i].left, hum + stereo[2 * i]) << "frame " << i;
            ASSERT_EQ(played[start + i].right, hum + stereo[2 * i + 1]) << "frame " << i;
        }
        EXPECT_EQ(played[start + 300].left, hum);
        EXPECT_EQ(played[start + 300].right, hum);
    }
}
