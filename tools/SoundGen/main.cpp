// SoundGen writes the game's eight sounds (data/Audio) and the loader's two test files (tests/data),
// and with --analyse reads the sounds back through the engine's own loader and prints their levels.
//
//   SoundGen [--audio DIR] [--fixtures DIR]
//   SoundGen --analyse DATA_DIR
#include "OggVorbisWriter.h"
#include "Sounds.h"

#include "Engine/AudioEngine.h"
#include "Engine/Loader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace SoundGen;

namespace
{
    constexpr double PeakCeilingDb = -1.5; // headroom for the codec's own overshoot
    constexpr double LoudestWindowSeconds = 0.25;
    constexpr double EffectPadSeconds = 0.005;

    double Rms(const Signal& signal, size_t begin, size_t end)
    {
        double sum = 0.0;
        for (size_t i = begin; i < end; ++i)
            sum += signal[i] * signal[i];
        return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
    }

    double LoudestWindowRms(const Signal& signal)
    {
        size_t window = std::min(signal.size(), static_cast<size_t>(Samples(LoudestWindowSeconds)));
        double sum = 0.0;
        double best = 0.0;
        for (size_t i = 0; i < signal.size(); ++i)
        {
            sum += signal[i] * signal[i];
            if (i >= window)
                sum -= signal[i - window] * signal[i - window];
            if (i + 1 >= window)
                best = std::max(best, sum);
        }
        return std::sqrt(std::max(best, 0.0) / static_cast<double>(window));
    }

    double Peak(const Signal& signal)
    {
        double peak = 0.0;
        for (double x : signal)
            peak = std::max(peak, std::fabs(x));
        return peak;
    }

    double Db(double value) { return value > 0.0 ? 20.0 * std::log10(value) : -200.0; }

    std::vector<int16_t> Quantize(const Signal& signal, int* clipped)
    {
        std::vector<int16_t> pcm(signal.size());
        *clipped = 0;
        for (size_t i = 0; i < signal.size(); ++i)
        {
            long value = std::lround(signal[i] * 32767.0);
            if (value > 32767 || value < -32767)
            {
                ++*clipped;
                value = std::clamp(value, -32767L, 32767L);
            }
            pcm[i] = static_cast<int16_t>(value);
        }
        return pcm;
    }

    // Brings a sound to its loudness target, never past the peak ceiling.
    void Level(Signal& signal, const SoundDesign& design)
    {
        double measured = design.loop ? Rms(signal, 0, signal.size()) : LoudestWindowRms(signal);
        double gain = DecibelsToGain(design.targetDb) / measured;
        double ceiling = DecibelsToGain(PeakCeilingDb);
        if (Peak(signal) * gain > ceiling)
        {
            gain = ceiling / Peak(signal);
            std::printf("  %s: held %.1f dB under its loudness target by the peak ceiling\n", design.fileName.c_str(),
                        design.targetDb - Db(measured * gain));
        }
        for (double& x : signal)
            x *= gain;
    }

    bool WriteGameSounds(const std::string& dir)
    {
        for (const SoundDesign& design : GameSounds())
        {
            Signal signal = design.synthesize();
            Level(signal, design);
            if (!design.loop)
            {
                // A few milliseconds of silence at both ends keep the codec's smearing of a sharp attack
                // or of the last block off the first and last samples.
                signal.insert(signal.begin(), Samples(EffectPadSeconds), 0.0);
                signal.insert(signal.end(), Samples(EffectPadSeconds), 0.0);
            }
            int clipped = 0;
            std::vector<int16_t> pcm = Quantize(signal, &clipped);
            std::string path = dir + "/" + design.fileName;
            if (!WriteOggVorbis(path, pcm, 1, static_cast<int>(SampleRate), design.loop ? 0.4f : 0.5f))
                return false;
            std::printf("%-24s %6.2f s  peak %6.2f dBFS  rms %6.2f dBFS  loudest %.2f s %6.2f dBFS  clipped %d\n",
                        design.fileName.c_str(), signal.size() / SampleRate, Db(Peak(signal)),
                        Db(Rms(signal, 0, signal.size())), LoudestWindowSeconds, Db(LoudestWindowRms(signal)),
                        clipped);
        }
        return true;
    }

    // Two small files for the loader's tests: a mono one at the game's rate and a stereo one at another
    // rate, with different tones left and right.
    bool WriteFixtures(const std::string& dir)
    {
        const int monoFrames = 4800;
        Signal mono(monoFrames);
        for (int i = 0; i < monoFrames; ++i)
            mono[i] = 0.5 * std::sin(TwoPi * 440.0 * i / SampleRate) * Gate(i / SampleRate, monoFrames / SampleRate, 0.005, 0.005);
        int clipped = 0;
        if (!WriteOggVorbis(dir + "/LoaderMono.ogg", Quantize(mono, &clipped), 1, 48000, 0.3f))
            return false;

        const int stereoRate = 22050;
        const int stereoFrames = 2205;
        Signal stereo(2 * stereoFrames);
        for (int i = 0; i < stereoFrames; ++i)
        {
            double t = static_cast<double>(i) / stereoRate;
            double gate = Gate(t, static_cast<double>(stereoFrames) / stereoRate, 0.005, 0.005);
            stereo[2 * i] = 0.4 * std::sin(TwoPi * 330.0 * t) * gate;
            stereo[2 * i + 1] = 0.25 * std::sin(TwoPi * 880.0 * t) * gate;
        }
        return WriteOggVorbis(dir + "/LoaderStereo.ogg", Quantize(stereo, &clipped), 2, stereoRate, 0.3f);
    }

    // Keeps what the loader hands over, as the game's engine would.
    class ClipCollector : public Zorva::AudioEngine
    {
    public:
        bool Init() override { return true; }
        void Shutdown() override {}
        void Play(uint32_t, float, bool) override {}
        void Stop(uint32_t) override {}
        uint32_t AddClip(const Zorva::AudioClip& clip) override
        {
            clips.push_back(clip);
            return static_cast<uint32_t>(clips.size());
        }

        std::vector<Zorva::AudioClip> clips;
    };

    // Levels as decoded by the game: the loader's floats times 65535 give back the 16-bit values.
    bool Analyse(const std::string& dataDir)
    {
        Zorva::Loader loader(dataDir.c_str());
        ClipCollector collector;
        std::printf("%-24s %3s %6s %8s %7s %7s %8s %7s %6s %6s\n", "file", "ch", "rate", "seconds", "peak",
                    "rms", "loudest", "clipped", "first", "last");
        for (const SoundDesign& design : GameSounds())
        {
            uint32_t id = 0;
            std::string path = "/Audio/" + design.fileName;
            if (!loader.LoadAudio(path.c_str(), &collector, &id))
                return false;
            const Zorva::AudioClip& clip = collector.clips.back();
            Signal signal(clip.sampleCount);
            int clipped = 0;
            for (int i = 0; i < clip.sampleCount; ++i)
            {
                double value = std::round(clip.samples[i] * 65535.0);
                clipped += std::fabs(value) >= 32767.0 ? 1 : 0;
                signal[i] = value / 32768.0;
            }
            double seconds = static_cast<double>(clip.sampleCount) / clip.channels / clip.sampleRate;
            std::printf("%-24s %3d %6d %8.3f %7.2f %7.2f %8.2f %7d %6.0f %6.0f\n", design.fileName.c_str(),
                        clip.channels, clip.sampleRate, seconds, Db(Peak(signal)), Db(Rms(signal, 0, signal.size())),
                        Db(LoudestWindowRms(signal)), clipped, signal.front() * 32768.0, signal.back() * 32768.0);

            if (design.loop)
            {
                std::vector<double> steps(signal.size() - 1);
                for (size_t i = 0; i + 1 < signal.size(); ++i)
                    steps[i] = std::fabs(signal[i + 1] - signal[i]) * 32768.0;
                std::vector<double> sorted = steps;
                std::sort(sorted.begin(), sorted.end());
                double seam = std::fabs(signal.front() - signal.back()) * 32768.0;
                size_t below = std::lower_bound(sorted.begin(), sorted.end(), seam) - sorted.begin();
                std::printf("  loop seam: last -> first sample jump %.0f; adjacent jumps: median %.0f, 99th "
                            "percentile %.0f, max %.0f; the seam is larger than %.1f%% of them; expected length "
                            "%d samples, decoded %d\n",
                            seam, sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sorted.back(),
                            100.0 * below / sorted.size(), DroneLoopSamples(), clip.sampleCount);
            }
            delete[] clip.samples;
        }
        return true;
    }
}

int main(int argc, char** argv)
{
    std::string audioDir = ZORVA_AUDIO_DIR;
    std::string fixturesDir = ZORVA_FIXTURES_DIR;
    for (int i = 1; i < argc; ++i)
    {
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--analyse") == 0 && hasValue)
            return Analyse(argv[++i]) ? 0 : 1;
        if (std::strcmp(argv[i], "--audio") == 0 && hasValue)
            audioDir = argv[++i];
        else if (std::strcmp(argv[i], "--fixtures") == 0 && hasValue)
            fixturesDir = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: SoundGen [--audio DIR] [--fixtures DIR] | --analyse DATA_DIR\n");
            return 1;
        }
    }
    if (!WriteGameSounds(audioDir) || !WriteFixtures(fixturesDir))
        return 1;
    return 0;
}
