// Loader::LoadAudio on two small Ogg files written by tools/SoundGen (tests/data), on broken and hostile
// files (crafted here, and the damaged copies under tests/data/broken-sounds), and on the game's own sounds.
#include "TestDoubles.h"

#include "Engine/Loader.h"
#include "Engine/NullAudioEngine.h"
#include "Zorvigil/Entities/Resources.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using Zorva::AudioClip;
    using Zorva::Loader;
    using Zorva::Test::RecordingAudioEngine;

    const std::filesystem::path Repository = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    const std::string Fixtures = (Repository / "tests" / "data").string();
    const std::string GameData = (Repository / "data").string();

    // What a second, independent decoder (stb_vorbis) makes of the same trusted file: every channel's
    // 16-bit values, interleaved. The two decoders round a few values differently, by one step at most.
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

    // Every value is a whole 16-bit step divided by 65535, in the reference's order, within one step of it.
    void ExpectSixteenBitValuesOver65535(const AudioClip& clip, const Decoded& reference)
    {
        int differing = 0;
        for (int i = 0; i < clip.sampleCount; ++i)
        {
            double step = static_cast<double>(clip.samples[i]) * 65535.0;
            long rounded = std::lround(step);
            ASSERT_EQ(clip.samples[i], static_cast<float>(rounded / 65535.0)) << "value " << i;
            ASSERT_GE(rounded, -32768) << "value " << i;
            ASSERT_LE(rounded, 32767) << "value " << i;
            ASSERT_LE(std::abs(rounded - reference.values[i]), 1) << "value " << i;
            differing += rounded != reference.values[i] ? 1 : 0;
        }
        EXPECT_LT(differing, clip.sampleCount / 100 + 1) << "the decoders agree on almost every value";
    }

    TEST_F(LoaderAudioTest, MonoFileBecomesOneClipOfFloatsDividedBy65535)
    {
        Loader loader(Fixtures.c_str());
        uint32_t id = 0;
        ASSERT_TRUE(loader.LoadAudio("/LoaderMono.ogg", &engine, &id));

        ASSERT_EQ(engine.clips.size(), 1u);
        EXPECT_EQ(id, 1u);
        const AudioClip& clip = engine.clips[0];
        EXPECT_EQ(clip.channels, 1);
        EXPECT_EQ(clip.sampleRate, 48000);
        ASSERT_EQ(clip.sampleCount, 4800); // exactly the frames SoundGen wrote

        Decoded reference = DecodeReference(Fixtures + "/LoaderMono.ogg");
        ASSERT_EQ(static_cast<int>(reference.values.size()), clip.sampleCount);
        ExpectSixteenBitValuesOver65535(clip, reference);

        // The tone was written at half of full scale; 65535 as the divisor puts it near a quarter.
        EXPECT_NEAR(Peak(clip, 0), 0.25f, 0.02f);
    }

    TEST_F(LoaderAudioTest, StereoFileKeepsBothChannelsInterleavedAndItsOwnRate)
    {
        Loader loader(Fixtures.c_str());
        uint32_t id = 0;
        ASSERT_TRUE(loader.LoadAudio("/LoaderStereo.ogg", &engine, &id));

        ASSERT_EQ(engine.clips.size(), 1u);
        const AudioClip& clip = engine.clips[0];
        EXPECT_EQ(clip.channels, 2);
        EXPECT_EQ(clip.sampleRate, 22050);
        ASSERT_EQ(clip.sampleCount, 2 * 2205);

        Decoded reference = DecodeReference(Fixtures + "/LoaderStereo.ogg");
        ASSERT_EQ(static_cast<int>(reference.values.size()), clip.sampleCount);
        ExpectSixteenBitValuesOver65535(clip, reference);

        // Left was written at 0.4 of full scale and right at 0.25: the layout is left, right, left, ...
        EXPECT_NEAR(Peak(clip, 0), 0.2f, 0.02f);
        EXPECT_NEAR(Peak(clip, 1), 0.125f, 0.02f);
    }

    TEST_F(LoaderAudioTest, IdsComeFromTheEngineInLoadOrder)
    {
        Loader loader(Fixtures.c_str());
        uint32_t first = 0;
        uint32_t second = 0;
        ASSERT_TRUE(loader.LoadAudio("/LoaderStereo.ogg", &engine, &first));
        ASSERT_TRUE(loader.LoadAudio("/LoaderMono.ogg", &engine, &second));
        EXPECT_EQ(first, 1u);
        EXPECT_EQ(second, 2u);
        EXPECT_EQ(engine.clips[0].channels, 2);
        EXPECT_EQ(engine.clips[1].channels, 1);
    }

    // What lies at a sound's name instead of a regular file.
    enum class Special
    {
        None,
        Fifo,          // would block the start for good if opened for reading
        Folder,
        LinkToDevZero, // would be read without end
        TooLarge,      // a valid sound's start, then a sparse tail past the cap
    };

    struct BrokenFile
    {
        const char* name;
        bool exists;
        std::string contents;
        Special special = Special::None;
    };

    void PrintTo(const BrokenFile& file, std::ostream* out) { *out << file.name; }

    class LoaderAudioFailureTest : public LoaderAudioTest, public ::testing::WithParamInterface<BrokenFile>
    {
    };

    std::string ReadBytes(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string ValidOggHead(size_t bytes) { return ReadBytes(Fixtures + "/LoaderMono.ogg").substr(0, bytes); }

    // Ogg pages, to craft files that are well-formed containers with hostile contents.
    struct OggPage
    {
        size_t offset;
        size_t size;
    };

    std::vector<OggPage> Pages(const std::string& file)
    {
        std::vector<OggPage> pages;
        size_t at = 0;
        while (at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0)
        {
            size_t segments = static_cast<unsigned char>(file[at + 26]);
            size_t size = 27 + segments;
            for (size_t i = 0; i < segments; ++i)
                size += static_cast<unsigned char>(file[at + 27 + i]);
            pages.push_back({at, size});
            at += size;
        }
        return pages;
    }

    // The page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, over the page with its
    // checksum field zeroed.
    void Reseal(std::string* pFile, const OggPage& page)
    {
        for (int i = 22; i < 26; ++i)
            (*pFile)[page.offset + i] = 0;
        uint32_t crc = 0;
        for (size_t i = 0; i < page.size; ++i)
        {
            crc ^= static_cast<uint32_t>(static_cast<unsigned char>((*pFile)[page.offset + i])) << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
        for (int i = 0; i < 4; ++i)
            (*pFile)[page.offset + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }

    void PutLittleEndian(std::string* pFile, size_t at, uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            (*pFile)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }

    std::string Mono() { return ReadBytes(Fixtures + "/LoaderMono.ogg"); }

    // The identification header opens the first page: "\x01vorbis", version, channels, rate.
    std::string WithRate(uint32_t rate)
    {
        std::string file = Mono();
        OggPage first = Pages(file).front();
        size_t body = first.offset + 27 + static_cast<unsigned char>(file[first.offset + 26]);
        PutLittleEndian(&file, body + 12, rate, 4);
        Reseal(&file, first);
        return file;
    }

    // The last page's granule position is what the stream states as its length.
    std::string ClaimingFrames(uint64_t frames)
    {
        std::string file = Mono();
        OggPage last = Pages(file).back();
        PutLittleEndian(&file, last.offset + 6, frames, 8);
        Reseal(&file, last);
        return file;
    }

    // A second stream (another serial number) after the first: a chained file.
    std::string Chained()
    {
        std::string second = ReadBytes(Fixtures + "/LoaderStereo.ogg");
        for (const OggPage& page : Pages(second))
        {
            PutLittleEndian(&second, page.offset + 14, 0x5EC0D, 4);
            Reseal(&second, page);
        }
        return Mono() + second;
    }

    std::string WithBitFlipped(size_t at)
    {
        std::string file = Mono();
        file[at] = static_cast<char>(file[at] ^ 0x10);
        return file;
    }

    TEST(LoaderAudioCraftedFiles, TheCraftingKeepsAValidFileValid)
    {
        std::string file = Mono();
        ASSERT_GE(Pages(file).size(), 3u);
        std::string resealed = file;
        for (const OggPage& page : Pages(resealed))
            Reseal(&resealed, page);
        EXPECT_EQ(resealed, file) << "the checksum is computed as the format does";
        AudioClip clip;
        ASSERT_TRUE(Loader::DecodeAudio(resealed.data(), resealed.size(), &clip));
        delete[] clip.samples;
        ASSERT_TRUE(Loader::DecodeAudio(WithRate(44100).data(), WithRate(44100).size(), &clip));
        EXPECT_EQ(clip.sampleRate, 44100);
        delete[] clip.samples;
    }

    TEST_P(LoaderAudioFailureTest, PrintsOneLineNamingTheFileReturnsFalseAndLeavesEngineAndIdAlone)
    {
        const BrokenFile& broken = GetParam();
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("zorva-loader-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::string name = std::string("/") + broken.name + ".ogg";
        const std::string path = dir.string() + name;
        if (broken.exists)
            std::ofstream(path, std::ios::binary) << broken.contents;
        switch (broken.special)
        {
        case Special::None:
            break;
        case Special::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Special::Folder:
            std::filesystem::create_directories(path);
            break;
        case Special::LinkToDevZero:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case Special::TooLarge:
            std::filesystem::resize_file(path, Zorva::MaxAudioFileBytes + 1);
            break;
        }

        Loader loader(dir.string().c_str());
        uint32_t id = 77;
        testing::internal::CaptureStderr();
        bool loaded = loader.LoadAudio(name.c_str(), &engine, &id);
        std::string errors = testing::internal::GetCapturedStderr();
        std::filesystem::remove_all(dir);

        EXPECT_FALSE(loaded);
        EXPECT_EQ(errors, "Failed to load audio file. " + dir.string() + name + "\n");
        EXPECT_EQ(id, 77u);
        EXPECT_TRUE(engine.clips.empty());
    }

    INSTANTIATE_TEST_SUITE_P(
        BrokenFiles, LoaderAudioFailureTest,
        ::testing::Values(BrokenFile{"Missing", false, ""}, BrokenFile{"Empty", true, ""},
                          BrokenFile{"Text", true, "this is not an Ogg Vorbis file\n"},
                          BrokenFile{"CutInsideTheHeaders", true, ValidOggHead(60)},
                          BrokenFile{"CutAfterTheHeaders", true, ValidOggHead(Pages(Mono())[1].offset + Pages(Mono())[1].size)},
                          BrokenFile{"RateOf4Hz", true, WithRate(4)},
                          BrokenFile{"RateOfAMegahertz", true, WithRate(1000000)},
                          BrokenFile{"TwoStreamsChained", true, Chained()},
                          BrokenFile{"BitFlippedInTheAudio", true, WithBitFlipped(2000)},
                          BrokenFile{"BitFlippedInTheSetupHeader", true, WithBitFlipped(200)},
                          BrokenFile{"Fifo", false, "", Special::Fifo},
                          BrokenFile{"Folder", false, "", Special::Folder},
                          BrokenFile{"LinkToDevZero", false, "", Special::LinkToDevZero},
                          BrokenFile{"PastTheSizeCap", true, Mono(), Special::TooLarge}),
        [](const ::testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

    // A tiny file whose last page states three days of audio: nothing is sized by the claim. Either it is
    // refused or it yields what its pages hold (the file has 0.1 s).
    TEST(LoaderAudioCraftedFiles, AStreamClaimingDaysOfAudioGetsNoMoreThanItsPagesHold)
    {
        std::string file = ClaimingFrames(uint64_t(48000) * 86400 * 3);
        AudioClip clip;
        if (Loader::DecodeAudio(file.data(), file.size(), &clip))
        {
            EXPECT_GT(clip.sampleCount, 0);
            EXPECT_LE(clip.sampleCount, 48000);
            delete[] clip.samples;
        }
    }

    // Damaged copies of our sounds that crashed, hung or overflowed the previous decoder (made by
    // tests/data/broken-sounds/generate.py). Each is refused cleanly.
    TEST_F(LoaderAudioTest, DamagedSoundsThatBrokeTheOldDecoderFailCleanly)
    {
        const std::string dir = Fixtures + "/broken-sounds";
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".ogg")
                names.push_back(entry.path().filename().string());
        ASSERT_FALSE(names.empty()) << "no regression files in " << dir;

        Loader loader(dir.c_str());
        for (const std::string& name : names)
        {
            SCOPED_TRACE(name);
            uint32_t id = 77;
            testing::internal::CaptureStderr();
            bool loaded = loader.LoadAudio(("/" + name).c_str(), &engine, &id);
            std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(loaded);
            EXPECT_EQ(errors, "Failed to load audio file. " + dir + "/" + name + "\n");
            EXPECT_EQ(id, 77u);
        }
        EXPECT_TRUE(engine.clips.empty());
    }

    // The engine behind --mute takes over the clips like the real one and frees them at its Shutdown
    // (the sanitizer build's leak check fails this test if it does not).
    TEST(LoaderAudioMuted, TheSilentEngineNumbersTheClipsAndFreesThemAtShutdown)
    {
        Loader loader(GameData.c_str());
        Zorva::NullAudioEngine muted;
        ASSERT_TRUE(muted.Init());
        uint32_t expectedId = 1;
        for (const Zorva::AssetFile& file : Zorva::AssetTable)
        {
            if (file.kind != Zorva::AssetKind::Sound)
                continue;
            uint32_t id = 0;
            ASSERT_TRUE(loader.LoadAudio(file.path, &muted, &id)) << file.path;
            EXPECT_EQ(id, expectedId++);
        }
        EXPECT_GT(expectedId, 2u);
        muted.Shutdown();
        muted.Shutdown(); // and its destructor shuts down again: nothing is freed twice
    }

    // The committed sounds, loaded exactly as the screen loads them.
    TEST_F(LoaderAudioTest, GameSoundsLoadInTableOrderAsMono48kWithHeadroom)
    {
        Loader loader(GameData.c_str());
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
        Loader loader(GameData.c_str());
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
