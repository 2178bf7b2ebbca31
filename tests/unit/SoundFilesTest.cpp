// Measures the committed sounds under data/Audio, decoded by the game's own loader, with the EBU R128
// meter of libebur128: the effects share one loudness, the music sits 6 to 10 LU under them, nothing
// has a true peak above -1 dBTP, and the music lasts minutes before it loops and starts without a click.

#include "Engine/AudioClip.h"
#include "Engine/Loader.h"
#include "Zorvigil/Entities/Resources.h"

#include <gtest/gtest.h>

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    constexpr double TruePeakCeilingDb = -1.0;
    constexpr double EffectSpreadLu = 2.0;
    constexpr double MusicUnderEffectsMinLu = 6.0;
    constexpr double MusicUnderEffectsMaxLu = 10.0;
    constexpr double MusicShortestLoopSeconds = 240.0;
    constexpr double MomentaryWindowSeconds = 0.4;

    struct Sound
    {
        std::string path;
        bool music = false;
        int rate = 0;
        std::vector<double> samples; // mono, full scale 1.0 as in the file
        double loudness = 0.0;       // LUFS: integrated, or the loudest momentary for a clip under 0.4 s
        double truePeakDb = 0.0;
    };

    // The file's 16-bit values: the loader maps them to floats by dividing by 65535.
    bool Decode(const std::string& file, Sound* pSound)
    {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Zorva::AudioClip clip;
        if (bytes.empty() || !Zorva::Loader::DecodeAudio(bytes.data(), bytes.size(), &clip))
            return false;
        bool mono = clip.channels == 1;
        pSound->rate = clip.sampleRate;
        pSound->samples.resize(clip.sampleCount);
        for (int i = 0; i < clip.sampleCount; ++i)
            pSound->samples[i] = std::round(clip.samples[i] * 65535.0) / 32768.0;
        delete[] clip.samples;
        return mono;
    }

    void Measure(Sound* pSound)
    {
        const std::vector<double>& x = pSound->samples;
        const unsigned long rate = static_cast<unsigned long>(pSound->rate);
        ebur128_state* state = ebur128_init(1, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
        ASSERT_NE(state, nullptr);
        if (x.size() >= static_cast<size_t>(MomentaryWindowSeconds * pSound->rate))
        {
            ebur128_add_frames_double(state, x.data(), x.size());
            ASSERT_EQ(ebur128_loudness_global(state, &pSound->loudness), EBUR128_SUCCESS);
        }
        else
        {
            // Too short for one gating block: slide the 400 ms window across it in 1 ms steps.
            std::vector<double> padded(x);
            padded.resize(x.size() + static_cast<size_t>(MomentaryWindowSeconds * pSound->rate), 0.0);
            const size_t hop = rate / 1000;
            pSound->loudness = -HUGE_VAL;
            for (size_t at = 0; at < padded.size(); at += hop)
            {
                ebur128_add_frames_double(state, padded.data() + at, std::min(hop, padded.size() - at));
                double momentary = -HUGE_VAL;
                ASSERT_EQ(ebur128_loudness_momentary(state, &momentary), EBUR128_SUCCESS);
                pSound->loudness = std::max(pSound->loudness, momentary);
            }
        }
        double peak = 0.0;
        ASSERT_EQ(ebur128_true_peak(state, 0, &peak), EBUR128_SUCCESS);
        pSound->truePeakDb = 20.0 * std::log10(peak);
        ebur128_destroy(&state);
    }

    class SoundFilesTest : public ::testing::Test
    {
    protected:
        // Decoded and measured once: the music alone is minutes of samples.
        static void SetUpTestSuite()
        {
            const Zorva::Resources ids = Zorva::StartupResources();
            for (const Zorva::AssetFile& file : Zorva::AssetTable)
            {
                if (file.kind != Zorva::AssetKind::Sound)
                    continue;
                Sound sound;
                sound.path = file.path;
                sound.music = ids.*file.id == ids.musicSound;
                if (!Decode(std::string(ZORVA_SOURCE_DIR) + "/data" + file.path, &sound))
                    continue; // reported by EveryGameSoundIsAMonoFile
                s_sounds.push_back(std::move(sound));
            }
        }
        static void TearDownTestSuite() { s_sounds.clear(); }

        static const Sound& Music()
        {
            auto it = std::find_if(s_sounds.begin(), s_sounds.end(), [](const Sound& s) { return s.music; });
            return *it;
        }

        static std::vector<Sound> s_sounds;
    };

    std::vector<Sound> SoundFilesTest::s_sounds;

    TEST_F(SoundFilesTest, EveryGameSoundIsAMonoFile)
    {
        EXPECT_EQ(s_sounds.size(), 8u);
        EXPECT_EQ(std::count_if(s_sounds.begin(), s_sounds.end(), [](const Sound& s) { return s.music; }), 1);
        for (const Sound& sound : s_sounds)
            EXPECT_EQ(sound.rate, 48000) << sound.path;
    }

    TEST_F(SoundFilesTest, EffectsShareOneLoudnessTheMusicSitsUnderThemAndNoPeakPassesTheCeiling)
    {
        for (Sound& sound : s_sounds)
        {
            Measure(&sound);
            EXPECT_LE(sound.truePeakDb, TruePeakCeilingDb) << sound.path;
        }
        std::ostringstream table;
        double lowest = HUGE_VAL;
        double highest = -HUGE_VAL;
        double sum = 0.0;
        int effects = 0;
        for (const Sound& sound : s_sounds)
        {
            table << sound.path << ": " << sound.loudness << " LUFS, " << sound.truePeakDb << " dBTP\n";
            if (sound.music)
                continue;
            lowest = std::min(lowest, sound.loudness);
            highest = std::max(highest, sound.loudness);
            sum += sound.loudness;
            ++effects;
        }
        ASSERT_EQ(effects, 7) << table.str();
        EXPECT_LE(highest - lowest, EffectSpreadLu) << table.str();

        // Under every effect by at least the least, and under the loudest by no more than the most.
        EXPECT_GE(lowest - Music().loudness, MusicUnderEffectsMinLu) << table.str();
        EXPECT_LE(highest - Music().loudness, MusicUnderEffectsMaxLu) << table.str();
        EXPECT_NEAR(sum / effects - Music().loudness, 8.0, 2.0) << table.str();
    }

    TEST_F(SoundFilesTest, MusicLastsMinutesAndNoBarComesBack)
    {
        const Sound& music = Music();
        const double seconds = static_cast<double>(music.samples.size()) / music.rate;
        ASSERT_GE(seconds, MusicShortestLoopSeconds);

        // Every 4-second stretch against every other, at whole-stretch offsets: a repeated passage of the
        // arrangement would correlate almost perfectly with its first appearance.
        const size_t span = static_cast<size_t>(4 * music.rate);
        const size_t count = music.samples.size() / span;
        std::vector<double> energy(count);
        for (size_t a = 0; a < count; ++a)
            for (size_t i = 0; i < span; ++i)
                energy[a] += music.samples[a * span + i] * music.samples[a * span + i];
        double most = 0.0;
        size_t mostA = 0;
        size_t mostB = 0;
        for (size_t a = 0; a < count; ++a)
            for (size_t b = a + 1; b < count; ++b)
            {
                double dot = 0.0;
                for (size_t i = 0; i < span; ++i)
                    dot += music.samples[a * span + i] * music.samples[b * span + i];
                double similarity = dot / std::sqrt(energy[a] * energy[b]);
                if (similarity > most)
                {
                    most = similarity;
                    mostA = a;
                    mostB = b;
                }
            }
        EXPECT_LT(most, 0.8) << "stretches " << mostA << " and " << mostB;
    }

    TEST_F(SoundFilesTest, MusicStartsOnNearSilence)
    {
        // The loop's seam is LoaderAudioTest's; the very first play must not click in either.
        const std::vector<double>& x = Music().samples;
        std::vector<double> steps(x.size() - 1);
        for (size_t i = 0; i + 1 < x.size(); ++i)
            steps[i] = std::fabs(x[i + 1] - x[i]);
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 10, steps.end());
        EXPECT_LE(std::fabs(x.front()), steps[steps.size() / 10]);
    }
}
