#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace SoundGen
{
    // [SECTION] Music: a slow drone that loops without a seam

    namespace
    {
        constexpr int DroneSeconds = 32;
        constexpr int64_t DroneLength = static_cast<int64_t>(DroneSeconds) * 48000;

        // Every component is a sine with a whole number of cycles per loop, read from one table of
        // sin(2 pi m / L): sample i of a component with k cycles is table[(k * i) mod L], exact and periodic.
        class LoopSines
        {
        public:
            LoopSines() : m_table(DroneLength)
            {
                for (int64_t m = 0; m < DroneLength; ++m)
                    m_table[m] = std::sin(TwoPi * static_cast<double>(m) / DroneLength);
            }

            // `cycles` per loop, `offset` a phase in samples of the loop.
            double operator()(int64_t cycles, int64_t i, int64_t offset = 0) const
            {
                return m_table[(cycles * i + offset) % DroneLength];
            }
            // Slow 0..1 swell with `cycles` per loop.
            double Swell(int64_t cycles, int64_t i, int64_t offset) const
            {
                return 0.5 + 0.5 * (*this)(cycles, i, offset);
            }

        private:
            std::vector<double> m_table;
        };

        int64_t CyclesPerLoop(double hz) { return std::llround(hz * DroneSeconds); }
    }

    int DroneLoopSamples() { return static_cast<int>(DroneLength); }

    Signal SpaceDrone()
    {
        const LoopSines sine;
        Random random(0x5D20E);
        Signal out(DroneLength, 0.0);

        // A minor-ninth colour over a low A: A2 C3 E3 G3 B3 E4, each a soft stack of partials with a
        // slightly detuned twin, each fading in and out on its own slow cycle.
        struct PadTone
        {
            double hz;
            int swellCycles;
            int64_t swellOffset;
            double level;
        };
        const PadTone pad[] = {
            {110.00, 1, 0, 1.0},
            {130.81, 2, DroneLength / 3, 0.7},
            {164.81, 1, DroneLength / 2, 0.8},
            {196.00, 3, DroneLength / 5, 0.5},
            {246.94, 2, 3 * DroneLength / 4, 0.45},
            {329.63, 3, 2 * DroneLength / 3, 0.3},
        };

        struct Shimmer
        {
            int64_t cycles;
            int64_t offset;
            int swellCycles;
            int64_t swellOffset;
            double level;
        };
        std::vector<Shimmer> shimmer(160);
        for (Shimmer& s : shimmer)
        {
            double hz = 700.0 * std::pow(2600.0 / 700.0, random.Unit());
            s.cycles = CyclesPerLoop(hz);
            s.offset = static_cast<int64_t>(random.Unit() * DroneLength);
            s.swellCycles = 1 + static_cast<int>(random.Unit() * 4.0);
            s.swellOffset = static_cast<int64_t>(random.Unit() * DroneLength);
            s.level = (0.5 + 0.5 * random.Unit()) / std::sqrt(hz);
        }

        // Two soft sonar pings; their tails wrap round the loop end like everything else.
        struct Ping
        {
            double at;
            double hz;
        };
        const Ping pings[] = {{6.0, NoteHz(76)}, {22.0, NoteHz(71)}};

        const int64_t bass = CyclesPerLoop(55.0);
        const int64_t fifth = CyclesPerLoop(82.5);
        for (int64_t i = 0; i < DroneLength; ++i)
        {
            double breath = sine.Swell(1, i, DroneLength / 4);

            double low = 0.55 * sine(bass, i) + 0.35 * sine(bass + 1, i, DroneLength / 7) + 0.2 * sine(2 * bass, i) +
                         0.18 * sine(fifth, i) * sine.Swell(2, i, 0);
            low *= 0.75 + 0.25 * breath;

            double chord = 0.0;
            for (const PadTone& tone : pad)
            {
                int64_t k = CyclesPerLoop(tone.hz);
                double swell = sine.Swell(tone.swellCycles, i, tone.swellOffset);
                double brightness = 0.35 + 0.65 * sine.Swell(1, i, tone.swellOffset + DroneLength / 2);
                double voice = 0.0;
                for (int n = 1; n <= 6; ++n)
                {
                    double level = std::pow(brightness, n - 1) / std::pow(n, 1.5);
                    voice += level * (sine(k * n, i, 0) + 0.8 * sine((k + 1) * n, i, DroneLength / 3));
                }
                chord += tone.level * (0.12 + 0.88 * swell * swell) * voice;
            }

            double air = 0.0;
            for (const Shimmer& s : shimmer)
                air += s.level * sine(s.cycles, i, s.offset) * sine.Swell(s.swellCycles, i, s.swellOffset);
            air *= 0.4 + 0.6 * sine.Swell(2, i, DroneLength / 3);

            double sonar = 0.0;
            for (const Ping& ping : pings)
            {
                int64_t since = (i - Samples(ping.at) + DroneLength) % DroneLength;
                sonar += Bell(Time(static_cast<int>(since)), ping.hz, 2.2);
            }

            out[i] = 0.5 * low + 0.16 * chord + 1.6 * air + 0.06 * sonar;
        }

        // Start the loop where the drone is quietest and crosses zero, so the first play has no click.
        // A rotation keeps the loop seamless: the last sample still leads into the first.
        const int window = Samples(0.1);
        double best = 1e30;
        int64_t quietest = 0;
        double energy = 0.0;
        for (int64_t i = 0; i < DroneLength + window; ++i)
        {
            double x = out[i % DroneLength];
            energy += x * x;
            if (i >= window)
            {
                double y = out[(i - window) % DroneLength];
                energy -= y * y;
                if (energy < best)
                {
                    best = energy;
                    quietest = (i - window) % DroneLength;
                }
            }
        }
        int64_t start = quietest;
        for (int64_t i = quietest; i < quietest + window; ++i)
        {
            int64_t a = i % DroneLength;
            int64_t b = (i + 1) % DroneLength;
            if ((out[a] <= 0.0) != (out[b] <= 0.0))
            {
                start = std::fabs(out[a]) < std::fabs(out[b]) ? a : b;
                break;
            }
        }
        std::rotate(out.begin(), out.begin() + start, out.end());
        return out;
    }

    // [SECTION] Effects

    namespace
    {
        // Every effect ends on a short fade so its last sample is silence.
        void FadeTail(Signal& signal, double seconds)
        {
            int n = std::min<int>(Samples(seconds), static_cast<int>(signal.size()));
            for (int i = 0; i < n; ++i)
                signal[signal.size() - 1 - i] *= SmoothRamp(static_cast<double>(i) / n);
        }
    }

    Signal GameOverPhrase()
    {
        // Falling minor arpeggio C5 G4 Eb4, then a long C4 that sags and wavers as it dies away,
        // over a low C minor chord.
        struct Note
        {
            double at;
            double length;
            int midi;
        };
        const Note notes[] = {{0.00, 0.30, 72}, {0.30, 0.30, 67}, {0.60, 0.30, 63}, {0.90, 1.45, 60}};
        const double total = 2.5;

        Signal out(Samples(total), 0.0);
        Filter filter;
        Oscillator saw;
        Oscillator sub;
        Oscillator padOscillators[3];
        const int padNotes[] = {48, 51, 55};
        for (size_t i = 0; i < out.size(); ++i)
        {
            double t = Time(static_cast<int>(i));
            double lead = 0.0;
            double hz = NoteHz(notes[0].midi);
            double cutoff = 300.0;
            for (const Note& note : notes)
            {
                double local = t - note.at;
                if (local < 0.0 || local > note.length)
                    continue;
                bool last = &note == &notes[3];
                hz = NoteHz(note.midi);
                if (last)
                {
                    hz *= std::pow(2.0, -0.45 * SmoothRamp((local - 0.35) / 1.1) / 12.0);
                    hz *= 1.0 + 0.008 * SmoothRamp(local / 0.6) * std::sin(TwoPi * 5.0 * local);
                }
                double gate = Gate(local, note.length, 0.008, last ? 0.6 : 0.04);
                cutoff = 350.0 + 2600.0 * std::exp(-local / (last ? 0.5 : 0.12));
                lead = gate;
            }
            double voice = 0.7 * saw.Saw(hz) + 0.5 * sub.Sine(hz * 0.5);
            double shaped = filter.Low(voice * lead, cutoff, 1.2);

            double pad = 0.0;
            for (int p = 0; p < 3; ++p)
                pad += padOscillators[p].Triangle(NoteHz(padNotes[p]));
            pad *= 0.12 * Gate(t - 0.6, total - 0.6, 0.4, 1.2);

            out[i] = shaped + pad;
        }
        FadeTail(out, 0.02);
        return out;
    }

    Signal VictoryPhrase()
    {
        // Rising C major arpeggio C5 E5 G5 C6 in bright pulse tones, landing on a ringing chord with
        // sparkles above it.
        const int arpeggio[] = {72, 76, 79, 84};
        const double step = 0.12;
        const double chordAt = 0.48;
        const double total = 2.2;

        Signal out(Samples(total), 0.0);
        Oscillator lead;
        Oscillator chord[4];
        Filter filter;
        Random random(0xC0FFEE);
        struct Sparkle
        {
            double at;
            double hz;
        };
        std::vector<Sparkle> sparkles;
        for (int s = 0; s < 9; ++s)
        {
            const int notes[] = {96, 100, 103, 108};
            sparkles.push_back({chordAt + 0.05 + 0.13 * s + 0.04 * random.Unit(),
                                NoteHz(notes[random.NextBits() % 4])});
        }

        for (size_t i = 0; i < out.size(); ++i)
        {
            double t = Time(static_cast<int>(i));
            double value = 0.0;
            int current = std::min(3, static_cast<int>(t / step));
            if (t < chordAt)
            {
                double local = t - current * step;
                double gate = Gate(local, step, 0.004, 0.02);
                value += 0.55 * gate * lead.Square(NoteHz(arpeggio[current]), 0.25);
            }
            double chordGate = Gate(t - chordAt, total - chordAt, 0.01, 0.5) * std::exp(-(t - chordAt) / 1.4);
            double tremolo = 1.0 + 0.12 * std::sin(TwoPi * 6.0 * t);
            double ring = 0.0;
            for (int n = 0; n < 4; ++n)
                ring += chord[n].Square(NoteHz(arpeggio[n]) * (n == 3 ? 1.0 : 1.0 + 0.0015 * n), 0.35);
            value += 0.22 * chordGate * tremolo * ring;
            value = filter.Low(value, 5200.0, 0.8);

            for (const Sparkle& sparkle : sparkles)
                value += 0.09 * Bell(t - sparkle.at, sparkle.hz, 0.18);
            out[i] = value;
        }
        FadeTail(out, 0.02);
        return out;
    }

    Signal NextWaveAlarm()
    {
        // Three rising whoops, each a buzzy tone sweeping up through a resonant band.
        const double pulse = 0.32;
        const double gap = 0.08;
        const double total = 3 * (pulse + gap);
        Signal out(Samples(total), 0.0);
        Oscillator tone;
        Oscillator octave;
        Filter filter;
        for (size_t i = 0; i < out.size(); ++i)
        {
            double t = Time(static_cast<int>(i));
            double local = std::fmod(t, pulse + gap);
            double gate = Gate(local, pulse, 0.006, 0.04);
            double hz = Glide(local, 420.0, 980.0, pulse);
            double raw = 0.6 * tone.Square(hz, 0.5) + 0.4 * octave.Saw(hz * 2.0);
            out[i] = 0.9 * gate * filter.Band(raw, hz * 2.2, 2.5) + 0.25 * gate * raw;
        }
        FadeTail(out, 0.01);
        return out;
    }

    Signal ExplosionCrunch()
    {
        // A noise burst whose low-pass falls from bright to dull, crackle from held noise values, and
        // a falling thump underneath, all saturated together.
        const double total = 0.95;
        Signal out(Samples(total), 0.0);
        Random random(0xB00E);
        Filter body;
        Filter crackleFilter;
        Oscillator thump;
        double held = 0.0;
        int holdLeft = 0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            double t = Time(static_cast<int>(i));
            double noise = random.Bipolar();
            double cutoff = Glide(t, 7000.0, 160.0, 0.6);
            double rumble = body.Low(noise, cutoff, 0.9) * Strike(t, 0.002, 0.22);

            if (holdLeft-- <= 0)
            {
                held = random.Bipolar();
                holdLeft = 2 + static_cast<int>(t * 60.0) + static_cast<int>(random.Unit() * 6.0);
            }
            double crackle = crackleFilter.High(held, 400.0) * Strike(t, 0.001, 0.09);

            double boom = thump.Sine(Glide(t, 95.0, 34.0, 0.35)) * Strike(t, 0.003, 0.16);

            double mix = 1.4 * rumble + 0.55 * crackle + 0.9 * boom;
            out[i] = std::tanh(1.8 * mix) / std::tanh(1.8);
        }
        FadeTail(out, 0.05);
        return out;
    }

    Signal BuildThud()
    {
        // Two heavy knocks, a metallic clank on the first: a tower bolted into place.
        const double total = 0.55;
        Signal out(Samples(total), 0.0);
        Random random(0x7EE1);
        Filter knockFilter;
        Oscillator low;
        Oscillator low2;
        for (size_t i = 0; i < out.size(); ++i)
        {
            double t = Time(static_cast<int>(i));
            double first = low.Sine(Glide(t, 170.0, 52.0, 0.08)) * Strike(t, 0.002, 0.11);
            double second = t >= 0.14 ? 0.55 * low2.Sine(Glide(t - 0.14, 150.0, 60.0, 0.06)) *
                                            Strike(t - 0.14, 0.002, 0.08)
                                      : 0.0;
            double knock = knockFilter.Band(random.Bipolar(), 1300.0, 1.5) *
                           (Strike(t, 0.0005, 0.012) + 0.6 * Strike(t - 0.14, 0.0005, 0.01));
            double clank = (std::sin(TwoPi * 612.0 * t) + 0.7 * std::sin(TwoPi * 1137.0 * t) +
                            0.4 * std::sin(TwoPi * 1851.0 * t)) *
                           Strike(t, 0.001, 0.05);
            out[i] = 1.0 * first + second + 0.9 * knock + 0.12 * clank;
        }
        FadeTail(out, 0.03);
        return out;
    }

    Signal SmallLaser()
    {
        // A quick downward zap: a buzzy tone falling two and a half octaves through a tracking filter.
        const double total = 0.26;
        Signal out(Samples(total), 0.0);
        Oscillator saw;
        Oscillator square;
        Filter filter;
        for (size_t i = 0; i < out.size(); ++i)
        {
            double t = Time(static_cast<int>(i));
            double hz = Glide(t, 2100.0, 320.0, 0.2);
            double raw = 0.6 * saw.Saw(hz) + 0.4 * square.Square(hz * 0.5, 0.3);
            double gate = SmoothRamp(t / 0.003) * std::exp(-t / 0.15);
            // Gentle saturation keeps the bright start from towering over the rest of the zap.
            out[i] = std::tanh(2.0 * gate * filter.Low(raw, hz * 3.0, 1.1)) / std::tanh(2.0);
        }
        FadeTail(out, 0.03);
        return out;
    }

    Signal UpgradeChime()
    {
        // Four bells climbing an A major arpeggio over a soft upward glide.
        const int notes[] = {76, 81, 85, 88};
        const double total = 1.3;
        Signal out(Samples(total), 0.0);
        Oscillator glide;
        for (size_t i = 0; i < out.size(); ++i)
        {
            double t = Time(static_cast<int>(i));
            double value = 0.0;
            for (int n = 0; n < 4; ++n)
                value += (0.8 + 0.1 * n) * Bell(t - 0.1 * n, NoteHz(notes[n]), 0.38);
            value += 0.18 * glide.Sine(Glide(t, 440.0, 1760.0, 0.45)) * Gate(t, 0.5, 0.02, 0.25);
            out[i] = value;
        }
        FadeTail(out, 0.04);
        return out;
    }

    const std::vector<SoundDesign>& GameSounds()
    {
        // Table order is the game's clip order. Effects share one loudness; the music sits well below.
        static const std::vector<SoundDesign> sounds = {
            {"nightdrone-endgame.ogg", &SpaceDrone, true, -24.0},
            {"GameOver.ogg", &GameOverPhrase, false, -14.0},
            {"WinGame.ogg", &VictoryPhrase, false, -14.0},
            {"NextWave.ogg", &NextWaveAlarm, false, -14.0},
            {"explosionCrunch_000.ogg", &ExplosionCrunch, false, -14.0},
            {"TowerBuild.ogg", &BuildThud, false, -14.0},
            {"laserSmall_000.ogg", &SmallLaser, false, -14.0},
            {"TowerUpgrade.ogg", &UpgradeChime, false, -14.0},
        };
        return sounds;
    }
}
