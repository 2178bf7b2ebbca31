#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

// The match music: 64 bars at 60 beats a minute (4 min 16 s) in A minor, eight sections of eight bars,
// each with its own chords, parts and seeded lines, so no passage comes back before the loop does. It is
// rendered as notes, sent through an echo and a reverb, and the tails past the end are laid over the
// start, so the file loops without a seam.
namespace SoundGen
{
    namespace
    {
        constexpr double Beat = 1.0; // seconds
        constexpr double Bar = 4.0 * Beat;
        constexpr int BarsPerSection = 8;
        constexpr int SectionCount = 8;
        constexpr double Length = Bar * BarsPerSection * SectionCount;
        constexpr double TailSeconds = 12.0; // echo and reverb ring out into the start of the loop

        // [SECTION] Harmony

        struct Chord
        {
            int root;        // MIDI note of the bass
            int tones[4];    // MIDI notes of the pad, middle register
        };

        // Am7, Fmaj7, Cmaj7, G6, Dm9, Em7, Fmaj9, Gsus, Am(add9)
        constexpr Chord Am7 = {45, {57, 60, 64, 67}};
        constexpr Chord Fmaj7 = {41, {57, 60, 64, 65}};
        constexpr Chord Cmaj7 = {48, {55, 59, 60, 64}};
        constexpr Chord G6 = {43, {55, 59, 62, 64}};
        constexpr Chord Dm9 = {38, {57, 60, 64, 65}};
        constexpr Chord Em7 = {40, {55, 59, 62, 64}};
        constexpr Chord Fmaj9 = {41, {55, 57, 60, 64}};
        constexpr Chord Gsus = {43, {55, 60, 62, 67}};
        constexpr Chord Amadd9 = {45, {59, 60, 64, 69}};

        // Which parts play in a section, and how its lines are drawn.
        struct Section
        {
            Chord chords[4];   // each held barsPerChord bars, the progression repeated to fill eight bars
            int barsPerChord;
            double pad;        // levels, 0 = silent
            double bass;
            double arpeggio;
            double melody;
            double pulse;
            double air;
            int arpeggioStep;  // notes per beat
            int melodyOctave;  // added to the scale's middle octave
            uint32_t seed;
        };

        const Section Sections[SectionCount] = {
            // Opening: the pad alone with a few far bells.
            {{Am7, Fmaj7, Cmaj7, G6}, 2, 1.0, 0.0, 0.0, 0.35, 0.0, 0.6, 2, 1, 0x1001},
            // The bass and a slow arpeggio come in.
            {{Am7, Fmaj7, Cmaj7, G6}, 2, 1.0, 0.8, 0.6, 0.0, 0.0, 0.3, 2, 0, 0x1002},
            // A melody over a new turn of chords.
            {{Dm9, Am7, Em7, Fmaj7}, 1, 0.9, 0.8, 0.6, 0.8, 0.0, 0.2, 2, 0, 0x1003},
            // A soft pulse and a quicker arpeggio: ships in flight.
            {{Fmaj9, G6, Em7, Amadd9}, 1, 0.8, 0.9, 0.7, 0.0, 0.7, 0.1, 4, 0, 0x1004},
            {{Fmaj9, G6, Em7, Amadd9}, 1, 0.8, 0.9, 0.6, 0.8, 0.8, 0.1, 4, 1, 0x1005},
            // Breakdown: long chords, air and far bells.
            {{Am7, Em7, Fmaj9, Dm9}, 2, 1.0, 0.5, 0.0, 0.4, 0.0, 0.9, 2, 1, 0x1006},
            // Everything together, the melody higher.
            {{Am7, Fmaj7, Cmaj7, G6}, 1, 0.9, 0.9, 0.7, 0.8, 0.7, 0.2, 4, 1, 0x1007},
            // Thinning out, ending on G so the loop resolves to the opening A minor.
            {{Dm9, Fmaj7, Em7, Gsus}, 2, 1.0, 0.6, 0.4, 0.5, 0.0, 0.5, 2, 0, 0x1008},
        };

        // A minor pentatonic, the melody's notes, around A4.
        constexpr int Scale[] = {57, 60, 62, 64, 67, 69, 72, 74, 76, 79, 81};
        constexpr int ScaleSize = sizeof(Scale) / sizeof(Scale[0]);

        // [SECTION] Instruments, each rendered note by note into a bus

        // One cycle of a soft, bright-ish pad tone: harmonics falling off as 1/n^1.6.
        class PadTable
        {
        public:
            static constexpr int Size = 4096;
            PadTable() : m_table(Size + 1)
            {
                for (int i = 0; i <= Size; ++i)
                {
                    double value = 0.0;
                    for (int n = 1; n <= 10; ++n)
                        value += std::sin(TwoPi * n * i / Size) / std::pow(n, 1.6);
                    m_table[i] = value;
                }
            }
            double operator()(double phase) const
            {
                double x = phase * Size;
                int i = static_cast<int>(x);
                double f = x - i;
                return m_table[i] + f * (m_table[i + 1] - m_table[i]);
            }

        private:
            std::vector<double> m_table;
        };

        void AddPadNote(Signal& bus, const PadTable& table, double start, double length, int midi, double level,
                        double detunePhase)
        {
            const double attack = 1.6;
            const double release = 2.4;
            const double hz = NoteHz(midi);
            const double detune[3] = {1.0, std::pow(2.0, 5.0 / 1200.0), std::pow(2.0, -6.0 / 1200.0)};
            double phase[3] = {detunePhase, std::fmod(detunePhase + 0.33, 1.0), std::fmod(detunePhase + 0.71, 1.0)};
            const int first = Samples(start);
            const int count = Samples(length + release);
            for (int i = 0; i < count && first + i < static_cast<int>(bus.size()); ++i)
            {
                double t = Time(i);
                double envelope = SmoothRamp(t / attack) * (t < length ? 1.0 : SmoothRamp(1.0 - (t - length) / release));
                double value = 0.0;
                for (int v = 0; v < 3; ++v)
                {
                    value += table(phase[v]);
                    phase[v] += hz * detune[v] / SampleRate;
                    phase[v] -= std::floor(phase[v]);
                }
                bus[first + i] += level * envelope * value / 3.0;
            }
        }

        void AddBassNote(Signal& bus, double start, double length, int midi, double level)
        {
            const double release = 0.5;
            const double hz = NoteHz(midi);
            const int first = Samples(start);
            const int count = Samples(length + release);
            for (int i = 0; i < count && first + i < static_cast<int>(bus.size()); ++i)
            {
                double t = Time(i);
                double envelope = SmoothRamp(t / 0.04) * (0.7 + 0.3 * std::exp(-t / 0.4)) *
                                  (t < length ? 1.0 : SmoothRamp(1.0 - (t - length) / release));
                double w = TwoPi * hz * t;
                bus[first + i] += level * envelope * (std::sin(w) + 0.25 * std::sin(2.0 * w) + 0.08 * std::sin(3.0 * w));
            }
        }

        // A soft electric-piano pluck: one sine phase-modulated by another, the modulation dying first.
        void AddPluck(Signal& bus, double start, int midi, double level)
        {
            const double length = 2.5;
            const double hz = NoteHz(midi);
            const int first = Samples(start);
            const int count = Samples(length);
            for (int i = 0; i < count && first + i < static_cast<int>(bus.size()); ++i)
            {
                double t = Time(i);
                double index = 1.4 * std::exp(-t / 0.18);
                double envelope = SmoothRamp(t / 0.004) * std::exp(-t / 0.55) * SmoothRamp((length - t) / 0.3);
                double w = TwoPi * hz * t;
                bus[first + i] += level * envelope * std::sin(w + index * std::sin(w));
            }
        }

        void AddBell(Signal& bus, double start, int midi, double level)
        {
            const double length = 5.0;
            const int first = Samples(start);
            const int count = Samples(length);
            const double hz = NoteHz(midi);
            for (int i = 0; i < count && first + i < static_cast<int>(bus.size()); ++i)
            {
                double t = Time(i);
                bus[first + i] += level * Bell(t, hz, 1.3) * SmoothRamp((length - t) / 0.5);
            }
        }

        // A muffled heartbeat kick and a faint tick: pulse without any edge.
        void AddKick(Signal& bus, double start, double level)
        {
            const int first = Samples(start);
            const int count = Samples(0.6);
            Oscillator body;
            for (int i = 0; i < count && first + i < static_cast<int>(bus.size()); ++i)
            {
                double t = Time(i);
                bus[first + i] += level * body.Sine(Glide(t, 110.0, 42.0, 0.12)) * Strike(t, 0.004, 0.13) *
                                  SmoothRamp((0.6 - t) / 0.1);
            }
        }

        void AddTick(Signal& bus, double start, double level, Random& random)
        {
            const int first = Samples(start);
            const int count = Samples(0.12);
            Filter filter;
            for (int i = 0; i < count && first + i < static_cast<int>(bus.size()); ++i)
            {
                double t = Time(i);
                bus[first + i] += level * filter.Band(random.Bipolar(), 7000.0, 1.2) * Strike(t, 0.001, 0.025) *
                                  SmoothRamp((0.12 - t) / 0.03);
            }
        }

        // Breathing filtered noise across a whole section.
        void AddAir(Signal& bus, double start, double length, double level, Random& random)
        {
            const int first = Samples(start);
            const int count = Samples(length + 2.0);
            Filter filter;
            for (int i = 0; i < count && first + i < static_cast<int>(bus.size()); ++i)
            {
                double t = Time(i);
                double envelope = SmoothRamp(t / 3.0) * (t < length ? 1.0 : SmoothRamp(1.0 - (t - length) / 2.0));
                double cutoff = 1800.0 * std::pow(2.0, 1.2 * std::sin(TwoPi * t / (length * 0.5)));
                bus[first + i] += level * envelope * filter.Band(random.Bipolar(), cutoff, 3.0);
            }
        }

        // [SECTION] Effects

        // Echo at a dotted eighth, each repeat darker.
        void AddEcho(const Signal& input, Signal& output, double delaySeconds, double feedback, double wet)
        {
            const int delay = Samples(delaySeconds);
            Signal line(input.size(), 0.0);
            Filter darken;
            for (size_t i = 0; i < input.size(); ++i)
            {
                double back = i >= static_cast<size_t>(delay) ? line[i - delay] : 0.0;
                line[i] = input[i] + feedback * darken.Low(back, 3000.0);
                output[i] += wet * back;
            }
        }

        // A mono reverb of eight damped combs and four all-passes (Schroeder and Moorer's layout).
        void AddReverb(const Signal& input, Signal& output, double wet)
        {
            const int combLengths[] = {1687, 1601, 1867, 1741, 1949, 2053, 1553, 1811};
            const int allPassLengths[] = {605, 479, 371, 241};
            const double feedback = 0.86;
            const double damping = 0.3;
            Signal sum(input.size(), 0.0);
            for (int length : combLengths)
            {
                std::vector<double> buffer(length, 0.0);
                double low = 0.0;
                int at = 0;
                for (size_t i = 0; i < input.size(); ++i)
                {
                    double out = buffer[at];
                    low = out * (1.0 - damping) + low * damping;
                    buffer[at] = input[i] + low * feedback;
                    sum[i] += out;
                    at = at + 1 == length ? 0 : at + 1;
                }
            }
            for (int length : allPassLengths)
            {
                std::vector<double> buffer(length, 0.0);
                int at = 0;
                for (double& x : sum)
                {
                    double delayed = buffer[at];
                    double out = delayed - 0.5 * x;
                    buffer[at] = x + 0.5 * delayed;
                    x = out;
                    at = at + 1 == length ? 0 : at + 1;
                }
            }
            for (size_t i = 0; i < input.size(); ++i)
                output[i] += wet * sum[i] / 8.0;
        }

        // [SECTION] The score

        struct Buses
        {
            Signal pad;
            Signal bass;
            Signal lines; // arpeggio and melody, through the echo
            Signal drums;
            Signal air;
        };

        void ScoreSection(const Section& section, double start, bool closing, const PadTable& table, Buses& buses)
        {
            Random random(section.seed);
            const int chordCount = BarsPerSection / section.barsPerChord;
            const double chordLength = Bar * section.barsPerChord;

            if (section.air > 0.0)
                AddAir(buses.air, start, Bar * BarsPerSection, 0.1 * section.air, random);

            int melodyIndex = 4 + section.melodyOctave * 3;
            for (int c = 0; c < chordCount; ++c)
            {
                const Chord& chord = section.chords[c % 4];
                const double at = start + c * chordLength;
                // The last chord fades alone, leaving a breath where the loop starts again.
                const bool lastChord = closing && c == chordCount - 1;

                if (section.pad > 0.0)
                    for (int n = 0; n < 4; ++n)
                        AddPadNote(buses.pad, table, at, lastChord ? chordLength - 3.0 : chordLength,
                                   chord.tones[n], 0.22 * section.pad, random.Unit());
                if (lastChord)
                    break;

                if (section.bass > 0.0)
                {
                    // Whole bars, the second half of each bar sometimes moving to the fifth or octave.
                    for (int b = 0; b < section.barsPerChord; ++b)
                    {
                        double barAt = at + b * Bar;
                        bool split = random.Unit() < 0.5;
                        AddBassNote(buses.bass, barAt, split ? 2.0 * Beat - 0.1 : Bar - 0.1, chord.root,
                                    0.28 * section.bass);
                        if (split)
                            AddBassNote(buses.bass, barAt + 2.0 * Beat, 2.0 * Beat - 0.1,
                                        chord.root + (random.Unit() < 0.5 ? 7 : 12), 0.24 * section.bass);
                    }
                }

                if (section.arpeggio > 0.0)
                {
                    // A pattern over the chord's tones an octave up, drawn once per chord.
                    int pattern[8];
                    for (int& p : pattern)
                        p = static_cast<int>(random.NextBits() % 4);
                    const double step = Beat / section.arpeggioStep;
                    const int steps = static_cast<int>(chordLength / step);
                    for (int s = 0; s < steps; ++s)
                    {
                        if (random.Unit() < 0.15)
                            continue; // a rest now and then keeps it from ticking like a clock
                        int note = chord.tones[pattern[s % 8]] + 12;
                        double accent = s % section.arpeggioStep == 0 ? 1.0 : 0.7;
                        AddPluck(buses.lines, start + c * chordLength + s * step, note,
                                 0.26 * section.arpeggio * accent * (0.8 + 0.2 * random.Unit()));
                    }
                }

                if (section.pulse > 0.0)
                    for (int beat = 0; beat < static_cast<int>(chordLength / Beat); ++beat)
                    {
                        double beatAt = at + beat * Beat;
                        if (beat % 2 == 0)
                            AddKick(buses.drums, beatAt, 0.5 * section.pulse);
                        AddTick(buses.drums, beatAt + 0.5 * Beat, 0.06 * section.pulse, random);
                    }

                if (section.melody > 0.0)
                {
                    // A random walk on the pentatonic scale, in phrases of a few notes with rests,
                    // leaning to chord tones on strong beats.
                    double t = 0.0;
                    while (t < chordLength - 0.5)
                    {
                        const double durations[] = {0.5, 1.0, 1.0, 1.5, 2.0};
                        double length = durations[random.NextBits() % 5];
                        bool rest = random.Unit() < (section.melody < 0.5 ? 0.6 : 0.3);
                        if (!rest)
                        {
                            int move = static_cast<int>(random.NextBits() % 5) - 2;
                            melodyIndex = std::clamp(melodyIndex + move, 0, ScaleSize - 1);
                            int note = Scale[melodyIndex];
                            if (std::fmod(t, Bar) == 0.0)
                            {
                                // On the bar line, a chord tone within a tone of the walk, if there is one.
                                for (int tone : chord.tones)
                                    for (int octave = 0; octave <= 24; octave += 12)
                                        if (std::abs(tone + octave - note) <= 2)
                                            note = tone + octave;
                            }
                            AddBell(buses.lines, at + t, note, 0.3 * section.melody);
                        }
                        t += length;
                    }
                }
            }
        }
    }

    int MusicLoopSamples() { return Samples(Length); }

    Signal MatchMusic()
    {
        const PadTable table;
        const size_t total = static_cast<size_t>(Samples(Length + TailSeconds));
        Buses buses{Signal(total, 0.0), Signal(total, 0.0), Signal(total, 0.0), Signal(total, 0.0), Signal(total, 0.0)};
        for (int s = 0; s < SectionCount; ++s)
            ScoreSection(Sections[s], s * Bar * BarsPerSection, s == SectionCount - 1, table, buses);

        Signal mix(total, 0.0);
        for (size_t i = 0; i < total; ++i)
            mix[i] = buses.pad[i] + buses.bass[i] + buses.lines[i] + buses.drums[i] + buses.air[i];
        AddEcho(buses.lines, mix, 0.75 * Beat, 0.4, 0.35);

        Signal send(total);
        for (size_t i = 0; i < total; ++i)
            send[i] = buses.pad[i] + 0.3 * buses.bass[i] + buses.lines[i] + 0.2 * buses.drums[i] + buses.air[i];
        AddReverb(send, mix, 0.5);

        // Everything is linear, so laying what rings past the end over the start gives exactly the
        // signal of the loop played over and over.
        const size_t loop = static_cast<size_t>(MusicLoopSamples());
        for (size_t i = loop; i < total; ++i)
            mix[i - loop] += mix[i];
        mix.resize(loop);

        // Start where the breath is quietest and the wave crosses zero, so the first play has no click;
        // a rotation keeps the loop seamless.
        const int64_t window = Samples(0.05);
        const int64_t searchFrom = static_cast<int64_t>(loop) - Samples(2.0);
        const int64_t searchTo = static_cast<int64_t>(loop) + Samples(0.5);
        auto at = [&](int64_t i) { return mix[static_cast<size_t>(i % static_cast<int64_t>(loop))]; };
        double best = HUGE_VAL;
        int64_t quietest = searchFrom;
        for (int64_t i = searchFrom; i < searchTo; i += window / 4)
        {
            double energy = 0.0;
            for (int64_t k = i; k < i + window; ++k)
                energy += at(k) * at(k);
            if (energy < best)
            {
                best = energy;
                quietest = i;
            }
        }
        int64_t start = quietest;
        for (int64_t i = quietest; i < quietest + window; ++i)
            if ((at(i) <= 0.0) != (at(i + 1) <= 0.0))
            {
                start = std::fabs(at(i)) < std::fabs(at(i + 1)) ? i : i + 1;
                break;
            }
        std::rotate(mix.begin(), mix.begin() + static_cast<ptrdiff_t>(start % static_cast<int64_t>(loop)), mix.end());
        return mix;
    }
}
