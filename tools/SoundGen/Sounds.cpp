/*
 * Synthesises each game effect as a mono Signal sample by sample from the oscillators, filters,
 * envelopes and seeded noise of Synth.h, and lists every sound with its file name, loop flag and
 * loudness target. Each effect sizes its output from a total duration, derives time from the
 * sample index and advances its stateful oscillators and filters as it goes, so every run gives
 * the same samples; each ends through FadeTail.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace SoundGen
{
    // [SECTION] Effects

    namespace
    {
        // Every effect ends on a short fade so its last sample is silence.
        void FadeTail(Signal& signal, double seconds)
        {
            // n is capped at the signal length, so a signal shorter than the fade is faded whole;
            // i = 0 is the last sample, scaled by SmoothRamp(0) = 0.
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
            // With no note sounding, lead stays 0 while the oscillators keep running on these
            // defaults, so their phases never jump.
            double hz = NoteHz(notes[0].midi);
            double cutoff = 300.0;
            for (const Note& note : notes)
            {
                double local = t - note.at;
                // Windows include both ends, so at a boundary such as 0.30 s two notes match and
                // the later one in the array wins.
                if (local < 0.0 || local > note.length)
                    continue;
                bool last = &note == &notes[3];
                hz = NoteHz(note.midi);
                if (last)
                {
                    // The sag starts 0.35 s into the last note and reaches 0.45 semitone down at
                    // 1.45 s, where the note ends.
                    hz *= std::pow(2.0, -0.45 * SmoothRamp((local - 0.35) / 1.1) / 12.0);
                    hz *= 1.0 + 0.008 * SmoothRamp(local / 0.6) * std::sin(TwoPi * 5.0 * local);
                }
                double gate = Gate(local, note.length, 0.008, last ? 0.6 : 0.04);
                // The filter opens at 2950 Hz and closes toward 350 Hz; on a short note at 0.12 s,
                // 350 + 2600/e gives about 1306 Hz.
                cutoff = 350.0 + 2600.0 * std::exp(-local / (last ? 0.5 : 0.12));
                lead = gate;
            }
            double voice = 0.7 * saw.Saw(hz) + 0.5 * sub.Sine(hz * 0.5);
            double shaped = filter.Low(voice * lead, cutoff, 1.2);

            double pad = 0.0;
            for (int p = 0; p < 3; ++p)
                pad += padOscillators[p].Triangle(NoteHz(padNotes[p]));
            // The pad enters at 0.6 s with a 0.4 s attack and fades over its last 1.2 s, ending
            // exactly at total.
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
            // Braced initialisers are evaluated left to right, so Unit draws before NextBits and
            // swapping them would change every sparkle; starts fall 0.13 s apart with up to 0.04 s
            // of jitter.
            sparkles.push_back({chordAt + 0.05 + 0.13 * s + 0.04 * random.Unit(),
                                NoteHz(notes[random.NextBits() % 4])});
        }

        for (size_t i = 0; i < out.size(); ++i)
        {
            double t = Time(static_cast<int>(i));
            double value = 0.0;
            // t = 0.30 gives 2.5, truncated to 2, the third arpeggio note; the cap keeps the index
            // inside the array.
            int current = std::min(3, static_cast<int>(t / step));
            if (t < chordAt)
            {
                double local = t - current * step;
                double gate = Gate(local, step, 0.004, 0.02);
                value += 0.55 * gate * lead.Square(NoteHz(arpeggio[current]), 0.25);
            }
            // The chord starts at 0.48 s, just as the fourth arpeggio note ends, releases over its
            // last 0.5 s and also decays with a 1.4 s time constant.
            double chordGate = Gate(t - chordAt, total - chordAt, 0.01, 0.5) * std::exp(-(t - chordAt) / 1.4);
            double tremolo = 1.0 + 0.12 * std::sin(TwoPi * 6.0 * t);
            double ring = 0.0;
            for (int n = 0; n < 4; ++n)
                ring += chord[n].Square(NoteHz(arpeggio[n]) * (n == 3 ? 1.0 : 1.0 + 0.0015 * n), 0.35);
            value += 0.22 * chordGate * tremolo * ring;
            // Only lead and chord pass the low-pass; sparkles are added after it and keep their
            // full brightness.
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
            // In each 0.40 s period the gate is open for the first 0.32 s, and the pitch glides
            // from 420 to 980 Hz over that time, then holds.
            double local = std::fmod(t, pulse + gap);
            double gate = Gate(local, pulse, 0.006, 0.04);
            double hz = Glide(local, 420.0, 980.0, pulse);
            double raw = 0.6 * tone.Square(hz, 0.5) + 0.4 * octave.Saw(hz * 2.0);
            // The band centre follows the pitch at 2.2 times it, 924 Hz at the start of a whoop; a
            // quarter of the unfiltered tone is mixed back in.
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
            // This draw comes before any crackle draw on every sample; both share one generator,
            // so reordering them changes both.
            double noise = random.Bipolar();
            double cutoff = Glide(t, 7000.0, 160.0, 0.6);
            double rumble = body.Low(noise, cutoff, 0.9) * Strike(t, 0.002, 0.22);

            // Starting from 0, the first sample draws. Each value is then held for holdLeft + 1
            // samples, which grows with t: at 0.5 s, 2 + 30 + 0..5 gives 33 to 38 samples.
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
            // low2 is only called from 0.14 s on, so its sine starts at phase 0 with the second
            // knock.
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
            // Pitch falls from 2100 to 320 Hz over 0.2 s; the filter cutoff tracks it at three
            // times the pitch, 6300 Hz at the start.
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
        // Table order is the game's clip order. The effects share one loudness; the music sits under them.
        static const std::vector<SoundDesign> sounds = {
            {"nightdrone-endgame.ogg", &MatchMusic, true, MusicLufs},
            {"GameOver.ogg", &GameOverPhrase, false, EffectLufs},
            {"WinGame.ogg", &VictoryPhrase, false, EffectLufs},
            {"NextWave.ogg", &NextWaveAlarm, false, EffectLufs},
            {"explosionCrunch_000.ogg", &ExplosionCrunch, false, EffectLufs},
            {"TowerBuild.ogg", &BuildThud, false, EffectLufs},
            {"laserSmall_000.ogg", &SmallLaser, false, EffectLufs},
            {"TowerUpgrade.ogg", &UpgradeChime, false, EffectLufs},
        };
        return sounds;
    }
}
