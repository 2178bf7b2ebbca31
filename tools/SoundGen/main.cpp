// SoundGen writes the game's eight sounds (data/Audio) and the loader's two test files (tests/data),
// and with --analyse reads the sounds back through the engine's own loader and prints their levels.
//
//   SoundGen [--audio DIR] [--fixtures DIR]
//   SoundGen --analyse DATA_DIR
#include "Loudness.h"
#include "OggVorbisWriter.h"
#include "Sounds.h"

#include "Engine/AudioEngine.h"
#include "Engine/Loader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

using namespace SoundGen;

namespace
{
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

    void ApplyGain(Signal& signal, double db)
    {
        double gain = DecibelsToGain(db);
        for (double& x : signal)
            x *= gain;
    }

    // Holds every sample under `ceiling` with a gain that dips ahead of a peak and recovers over about
    // 50 ms: the minimum of the needed gains within 2 ms either side, averaged over the same span (so it
    // still holds at the peak itself), then a smooth release.
    void LimitPeaks(Signal& signal, double ceiling)
    {
        const int64_t radius = Samples(0.002);
        const int64_t n = static_cast<int64_t>(signal.size());
        std::vector<double> needed(signal.size());
        for (size_t i = 0; i < signal.size(); ++i)
            needed[i] = std::fabs(signal[i]) > ceiling ? ceiling / std::fabs(signal[i]) : 1.0;

        std::vector<double> lowest(signal.size());
        std::deque<int64_t> window; // indices of increasing needed gain
        for (int64_t i = 0, next = 0; i < n; ++i)
        {
            for (; next < n && next <= i + radius; ++next)
            {
                while (!window.empty() && needed[window.back()] >= needed[next])
                    window.pop_back();
                window.push_back(next);
            }
            while (window.front() < i - radius)
                window.pop_front();
            lowest[i] = needed[window.front()];
        }

        const double release = std::exp(-1.0 / (0.05 * SampleRate));
        double gain = 1.0;
        for (int64_t i = 0; i < n; ++i)
        {
            double sum = 0.0;
            int64_t from = std::max<int64_t>(0, i - radius);
            int64_t to = std::min<int64_t>(n - 1, i + radius);
            if (lowest[from] < 1.0 || lowest[to] < 1.0 || lowest[i] < 1.0)
            {
                for (int64_t k = from; k <= to; ++k)
                    sum += lowest[k];
                sum /= static_cast<double>(to - from + 1);
            }
            else
                sum = 1.0; // a dip in `lowest` is as wide as the span, so it always reaches one of these three
            gain = std::min(std::min(sum, lowest[i]), 1.0 - (1.0 - gain) * release);
            signal[i] *= gain;
        }
    }

    // The file's samples as the game decodes them, back at full scale 1.0.
    bool Decode(const std::string& path, Signal* pSignal)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        std::string bytes;
        char buffer[65536];
        for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            bytes.append(buffer, got);
        std::fclose(file);
        Zorva::AudioClip clip;
        if (!Zorva::Loader::DecodeAudio(bytes.data(), bytes.size(), &clip))
            return false;
        pSignal->resize(clip.sampleCount);
        for (int i = 0; i < clip.sampleCount; ++i)
            (*pSignal)[i] = std::round(clip.samples[i] * 65535.0) / 32768.0;
        delete[] clip.samples;
        return true;
    }

    // Levels a sound to its loudness target under the true-peak ceiling, measured on the encoded file
    // as the game decodes it: the codec moves both a little, so the gain is corrected until the file
    // itself meets them.
    bool WriteLevelled(const std::string& path, Signal signal, const SoundDesign& design)
    {
        constexpr double LoudnessTolerance = 0.2; // LU
        constexpr double PeakMargin = 0.3;        // dB kept under the ceiling
        double ceilingDb = PeakCeilingDb - PeakMargin - 0.3;
        double gainDb = design.targetLufs - Measure(signal, SampleRate).lufs;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            Signal shaped = signal;
            ApplyGain(shaped, gainDb);
            // Peaks past the ceiling are held down, which costs loudness; the gain makes it up, and the
            // two settle in a few rounds.
            for (int round = 0; round < 6; ++round)
            {
                Loudness loudness = Measure(shaped, SampleRate);
                if (loudness.truePeakDb <= ceilingDb)
                    break;
                LimitPeaks(shaped, DecibelsToGain(ceilingDb - (loudness.truePeakDb - Db(Peak(shaped)))));
                double shortfall = design.targetLufs - Measure(shaped, SampleRate).lufs;
                ApplyGain(shaped, shortfall);
            }

            int clipped = 0;
            if (!WriteOggVorbis(path, Quantize(shaped, &clipped), 1, static_cast<int>(SampleRate),
                                design.loop ? 0.1f : 0.5f))
                return false;
            Signal decoded;
            if (!Decode(path, &decoded))
            {
                std::fprintf(stderr, "SoundGen: cannot read back %s\n", path.c_str());
                return false;
            }
            Loudness file = Measure(decoded, SampleRate);
            std::printf("%-24s %6.2f s  %7.2f LUFS  %6.2f dBTP  clipped %d\n", design.fileName.c_str(),
                        decoded.size() / SampleRate, file.lufs, file.truePeakDb, clipped);
            bool loudEnough = std::fabs(file.lufs - design.targetLufs) <= LoudnessTolerance;
            bool underCeiling = file.truePeakDb <= PeakCeilingDb - PeakMargin;
            if (loudEnough && underCeiling)
                return true;
            gainDb += design.targetLufs - file.lufs;
            if (!underCeiling)
                ceilingDb -= file.truePeakDb - (PeakCeilingDb - PeakMargin) + 0.1;
        }
        std::fprintf(stderr, "SoundGen: %s does not settle at its loudness under the peak ceiling\n", path.c_str());
        return false;
    }

    bool WriteGameSounds(const std::string& dir)
    {
        for (const SoundDesign& design : GameSounds())
        {
            Signal signal = design.synthesize();
            if (!design.loop)
            {
                // A few milliseconds of silence at both ends keep the codec's smearing of a sharp attack
                // or of the last block off the first and last samples.
                signal.insert(signal.begin(), Samples(EffectPadSeconds), 0.0);
                signal.insert(signal.end(), Samples(EffectPadSeconds), 0.0);
            }
            if (!WriteLevelled(dir + "/" + design.fileName, std::move(signal), design))
                return false;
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
        std::printf("%-24s %3s %6s %8s %7s %7s %8s %7s %6s %6s %7s %6s\n", "file", "ch", "rate", "seconds", "peak",
                    "rms", "loudest", "clipped", "first", "last", "LUFS", "dBTP");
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
            Loudness loudness = Measure(signal, clip.sampleRate);
            std::printf("%-24s %3d %6d %8.3f %7.2f %7.2f %8.2f %7d %6.0f %6.0f %7.2f %6.2f\n", design.fileName.c_str(),
                        clip.channels, clip.sampleRate, seconds, Db(Peak(signal)), Db(Rms(signal, 0, signal.size())),
                        Db(LoudestWindowRms(signal)), clipped, signal.front() * 32768.0, signal.back() * 32768.0,
                        loudness.lufs, loudness.truePeakDb);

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
                            100.0 * below / sorted.size(), MusicLoopSamples(), clip.sampleCount);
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
