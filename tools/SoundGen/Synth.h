#pragma once

// Small synthesis kit for the generator: oscillators, a filter, envelopes and a seeded noise source.
// Everything is double precision and free of global state, so every run writes the same samples.

#include <cmath>
#include <cstdint>
#include <vector>

namespace SoundGen
{
    constexpr double SampleRate = 48000.0;
    constexpr double Pi = 3.14159265358979323846;
    constexpr double TwoPi = 2.0 * Pi;

    using Signal = std::vector<double>;

    inline int Samples(double seconds) { return static_cast<int>(std::lround(seconds * SampleRate)); }
    inline double Time(int sample) { return sample / SampleRate; }
    inline double NoteHz(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }
    inline double DecibelsToGain(double db) { return std::pow(10.0, db / 20.0); }

    // xorshift32: tiny, seeded, identical on every machine.
    class Random
    {
    public:
        explicit Random(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}

        uint32_t NextBits()
        {
            m_state ^= m_state << 13;
            m_state ^= m_state >> 17;
            m_state ^= m_state << 5;
            return m_state;
        }
        // Uniform in [0, 1).
        double Unit() { return (NextBits() >> 8) * (1.0 / 16777216.0); }
        // Uniform in [-1, 1).
        double Bipolar() { return 2.0 * Unit() - 1.0; }

    private:
        uint32_t m_state;
    };

    // Raised-cosine ramp from 0 at x <= 0 to 1 at x >= 1: no corner, so no click.
    inline double SmoothRamp(double x)
    {
        if (x <= 0.0)
            return 0.0;
        if (x >= 1.0)
            return 1.0;
        return 0.5 - 0.5 * std::cos(Pi * x);
    }

    // Gate of `length` seconds starting at 0, with smooth attack and release inside it.
    inline double Gate(double t, double length, double attack, double release)
    {
        if (t < 0.0 || t > length)
            return 0.0;
        return SmoothRamp(t / attack) * SmoothRamp((length - t) / release);
    }

    // Smooth attack, then exponential decay with time constant `tau`.
    inline double Strike(double t, double attack, double tau)
    {
        if (t < 0.0)
            return 0.0;
        return SmoothRamp(t / attack) * std::exp(-t / tau);
    }

    // Band-limited step correction (polyBLEP) for naive saw and square waves.
    inline double PolyBlep(double phase, double step)
    {
        if (phase < step)
        {
            double x = phase / step;
            return x + x - x * x - 1.0;
        }
        if (phase > 1.0 - step)
        {
            double x = (phase - 1.0) / step;
            return x * x + x + x + 1.0;
        }
        return 0.0;
    }

    // Phase accumulator with a few waveforms; the frequency may change every sample.
    class Oscillator
    {
    public:
        explicit Oscillator(double phase = 0.0) : m_phase(phase) {}

        double Sine(double hz) { return std::sin(TwoPi * Advance(hz)); }
        double Saw(double hz)
        {
            double step = hz / SampleRate;
            double phase = Advance(hz);
            return 2.0 * phase - 1.0 - PolyBlep(phase, step);
        }
        double Square(double hz, double width = 0.5)
        {
            double step = hz / SampleRate;
            double phase = Advance(hz);
            double value = phase < width ? 1.0 : -1.0;
            value += PolyBlep(phase, step);
            double shifted = phase - width;
            if (shifted < 0.0)
                shifted += 1.0;
            value -= PolyBlep(shifted, step);
            // A pulse narrower than half is lopsided; remove its mean so it carries no DC.
            return value - (2.0 * width - 1.0);
        }
        double Triangle(double hz)
        {
            double phase = Advance(hz);
            return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        }

    private:
        // Returns the phase of this sample, then steps on.
        double Advance(double hz)
        {
            double phase = m_phase;
            m_phase += hz / SampleRate;
            m_phase -= std::floor(m_phase);
            return phase;
        }

        double m_phase;
    };

    // State-variable filter (trapezoidal integration): stable under fast cutoff sweeps.
    class Filter
    {
    public:
        struct Output
        {
            double low;
            double band;
            double high;
        };

        Output Process(double input, double cutoffHz, double resonance)
        {
            double g = std::tan(Pi * std::fmin(cutoffHz, 0.45 * SampleRate) / SampleRate);
            double k = 1.0 / resonance;
            double a1 = 1.0 / (1.0 + g * (g + k));
            double a2 = g * a1;
            double a3 = g * a2;
            double v3 = input - m_ic2;
            double v1 = a1 * m_ic1 + a2 * v3;
            double v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
            m_ic1 = 2.0 * v1 - m_ic1;
            m_ic2 = 2.0 * v2 - m_ic2;
            return {v2, v1, input - k * v1 - v2};
        }
        double Low(double input, double cutoffHz, double resonance = 0.7071)
        {
            return Process(input, cutoffHz, resonance).low;
        }
        double Band(double input, double cutoffHz, double resonance = 0.7071)
        {
            return Process(input, cutoffHz, resonance).band;
        }
        double High(double input, double cutoffHz, double resonance = 0.7071)
        {
            return Process(input, cutoffHz, resonance).high;
        }

    private:
        double m_ic1 = 0.0;
        double m_ic2 = 0.0;
    };

    // Exponential glide from `from` to `to` over `duration` seconds, then holding `to`.
    inline double Glide(double t, double from, double to, double duration)
    {
        double x = t <= 0.0 ? 0.0 : (t >= duration ? 1.0 : t / duration);
        return from * std::pow(to / from, x);
    }

    // A struck bell: a few partials in inharmonic ratios, the higher ones dying sooner.
    inline double Bell(double t, double hz, double tau)
    {
        if (t < 0.0)
            return 0.0;
        static constexpr double Ratios[] = {1.0, 2.0, 2.76, 4.07, 5.40};
        static constexpr double Levels[] = {1.0, 0.35, 0.30, 0.12, 0.08};
        static constexpr double Decay[] = {1.0, 0.7, 0.45, 0.3, 0.2};
        double value = 0.0;
        for (int i = 0; i < 5; ++i)
        {
            double partialHz = hz * Ratios[i];
            if (partialHz > 0.45 * SampleRate)
                break;
            value += Levels[i] * std::sin(TwoPi * partialHz * t) * std::exp(-t / (tau * Decay[i]));
        }
        return value * SmoothRamp(t / 0.002);
    }
}
