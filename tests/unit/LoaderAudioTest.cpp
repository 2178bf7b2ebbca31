// Loader::LoadAudio on two small Ogg files written by tools/SoundGen (tests/data), on broken files, and on
// the game's own eight sounds.
#include "TestDoubles.h"

#include "Engine/Framework/Loader.h"
#include "Zorvigil/Resources.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
    using Zorva::AudioClip;
    using Zorva::Loader;
    using Zorva::Test::RecordingAudioEngine;

    const std::filesystem::path kRepository = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    const std::string kFixtures = (kRepository / "tests" / "data").string();
    const std::string kGameData = (kRepository / "data").string();

    // What stb_vorbis itself decodes: every channel's 16-bit values, interleaved.
    struct Decoded
    {
        int channels = 0;
        int sampleRate = 0;
        int frames = 0;
        std::vector<short> values;
    };

    Decoded DecodeReference(const std::string& file)
    {
        Decoded decoded;
        short* output = nullptr;
        decoded.frames = stb_vorbis_decode_filename(file.c_str(), &decoded.channels, &decoded.sampleRate, &output);
        if (decoded.frames > 0)
            decoded.values.assign(output, output + decoded.frames * decoded.channels);
        std::free(output);
        return decoded;
    }

    // The engine owns a clip's samples for the run; the recording double keeps them, so free them here.
    class LoaderAudioTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            for (const AudioClip& clip : engine.clips)
                delete[] clip.samples;
        }

        RecordingAudioEngine engine;
    };

    float Peak(const AudioClip& clip, int channel)
    {
        float peak = 0.0f;
        for (int i = channel; i < clip.sampleCount; i += clip.channels)
            peak = std::max(peak, std::fabs(clip.samples[i]));
        return peak;
    }

    TEST_F(LoaderAudioTest, MonoFileBecomesOneClipOfFloatsDividedBy65535)
    {
        Loader loader(kFixtures.c_str());
        uint32_t id = 0;
        ASSERT_TRUE(loader.LoadAudio("/LoaderMono.ogg", &engine, &id));

        ASSERT_EQ(engine.clips.size(), 1u);
        EXPECT_EQ(id, 1u);
        const AudioClip& clip = engine.clips[0];
        EXPECT_EQ(clip.channels, 1);
        EXPECT_EQ(clip.sampleRate, 48000);
        ASSERT_EQ(clip.sampleCount, 4800); // exactly the frames SoundGen wrote

        Decoded reference = DecodeReference(kFixtures + "/LoaderMono.ogg");
        ASSERT_EQ(static_cast<int>(reference.values.size()), clip.sampleCount);
        for (int i = 0; i < clip.sampleCount; ++i)
            ASSERT_EQ(clip.samples[i], static_cast<float>(reference.values[i] / 65535.0)) << "sample " << i;

        // The tone was written at half of full scale; 65535 as the divisor puts it near a quarter.
        EXPECT_NEAR(Peak(clip, 0), 0.25f, 0.02f);
    }

    TEST_F(LoaderAudioTest, StereoFileKeepsBothChannelsInterleavedAndItsOwnRate)
    {
        Loader loader(kFixtures.c_str());
        uint32_t id = 0;
        ASSERT_TRUE(loader.LoadAudio("/LoaderStereo.ogg", &engine, &id));

        ASSERT_EQ(engine.clips.size(), 1u);
        const AudioClip& clip = engine.clips[0];
        EXPECT_EQ(clip.channels, 2);
        EXPECT_EQ(clip.sampleRate, 22050);
        ASSERT_EQ(clip.sampleCount, 2 * 2205);

        Decoded reference = DecodeReference(kFixtures + "/LoaderStereo.ogg");
        ASSERT_EQ(static_cast<int>(reference.values.size()), clip.sampleCount);
        for (int i = 0; i < clip.sampleCount; ++i)
            ASSERT_EQ(clip.samples[i], static_cast<float>(reference.values[i] / 65535.0)) << "value " << i;

        // Left was written at 0.4 of full scale and right at 0.25: the layout is left, right, left, ...
        EXPECT_NEAR(Peak(clip, 0), 0.2f, 0.02f);
        EXPECT_NEAR(Peak(clip, 1), 0.125f, 0.02f);
    }

    TEST_F(LoaderAudioTest, IdsComeFromTheEngineInLoadOrder)
    {
        Loader loader(kFixtures.c_str());
        uint32_t first = 0;
        uint32_t second = 0;
        ASSERT_TRUE(loader.LoadAudio("/LoaderStereo.ogg", &engine, &first));
        ASSERT_TRUE(loader.LoadAudio("/LoaderMono.ogg", &engine, &second));
        EXPECT_EQ(first, 1u);
        EXPECT_EQ(second, 2u);
        EXPECT_EQ(engine.clips[0].channels, 2);
        EXPECT_EQ(engine.clips[1].channels, 1);
    }

    struct BrokenFile
    {
        const char* name;
        bool exists;
        std::string contents;
    };

    void PrintTo(const BrokenFile& file, std::ostream* out) { *out << file.name; }

    class LoaderAudioFailureTest : public LoaderAudioTest, public ::testing::WithParamInterface<BrokenFile>
    {
    };

    std::string ValidOggHead(size_t bytes)
    {
        std::ifstream in(kFixtures + "/LoaderMono.ogg", std::ios::binary);
        std::string head(bytes, '\0');
        in.read(head.data(), static_cast<std::streamsize>(bytes));
        return head;
    }

    TEST_P(LoaderAudioFailureTest, PrintsOneLineReturnsFalseAndLeavesEngineAndIdAlone)
    {
        const BrokenFile& broken = GetParam();
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("zorva-loader-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::string name = std::string("/") + broken.name + ".ogg";
        if (broken.exists)
            std::ofstream(dir.string() + name, std::ios::binary) << broken.contents;

        Loader loader(dir.string().c_str());
        uint32_t id = 77;
        testing::internal::CaptureStderr();
        bool loaded = loader.LoadAudio(name.c_str(), &engine, &id);
        std::string errors = testing::internal::GetCapturedStderr();
        std::filesystem::remove_all(dir);

        EXPECT_FALSE(loaded);
        EXPECT_EQ(errors, "Failed to load audio file.\n");
        EXPECT_EQ(id, 77u);
        EXPECT_TRUE(engine.clips.empty());
    }

    INSTANTIATE_TEST_SUITE_P(BrokenFiles, LoaderAudioFailureTest,
                             ::testing::Values(BrokenFile{"Missing", false, ""}, BrokenFile{"Empty", true, ""},
                                               BrokenFile{"Text", true, "this is not an Ogg Vorbis file\n"},
                                               BrokenFile{"CutInsideTheHeaders", true, ValidOggHead(60)}),
                             [](const ::testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

    // The committed sounds, loaded exactly as the screen loads them.
    TEST_F(LoaderAudioTest, GameSoundsLoadInTableOrderAsMono48kWithHeadroom)
    {
        Loader loader(kGameData.c_str());
        uint32_t expectedId = 1;
        for (const Zorva::AssetFile& file : Zorva::AssetTable)
        {
            if (file.kind != Zorva::AssetKind::Sound)
                continue;
            SCOPED_TRACE(file.path);
            uint32_t id = 0;
            ASSERT_TRUE(loader.LoadAudio(file.path, &engine, &id));
            EXPECT_EQ(id, expectedId++);

            const AudioClip& clip = engine.clips.back();
            EXPECT_EQ(clip.channels, 1);
            EXPECT_EQ(clip.sampleRate, 48000);
            EXPECT_GT(clip.sampleCount, 48000 / 10);
            // Full scale is 32767 / 65535; every sound peaks at least 1 dB under it.
            EXPECT_LT(Peak(clip, 0), 0.5f * 0.891f);
            // Effects start and end on silence (within a few 16-bit steps), so nothing clicks.
            if (file.id != &Zorva::Resources::musicSound)
            {
                EXPECT_LT(std::fabs(clip.samples[0]), 8.0f / 65535.0f);
                EXPECT_LT(std::fabs(clip.samples[clip.sampleCount - 1]), 8.0f / 65535.0f);
            }
        }
        EXPECT_EQ(expectedId, 9u);
    }

    TEST_F(LoaderAudioTest, MusicLoopsWithoutAJumpAtTheSeam)
    {
        Loader loader(kGameData.c_str());
        uint32_t id = 0;
        ASSERT_TRUE(loader.LoadAudio("/Audio/nightdrone-endgame.ogg", &engine, &id));
        const AudioClip& clip = engine.clips[0];
        ASSERT_GT(clip.sampleCount, 1);

        std::vector<float> steps(clip.sampleCount - 1);
        for (int i = 0; i + 1 < clip.sampleCount; ++i)
            steps[i] = std::fabs(clip.samples[i + 1] - clip.samples[i]);
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 9 / 10, steps.end());
        float typical = steps[steps.size() * 9 / 10];

        float seam = std::fabs(clip.samples[0] - clip.samples[clip.sampleCount - 1]);
        EXPECT_LE(seam, typical);
    }
}
