/*
 * Measures the loudness and true peak of a mono signal with libebur128. A signal of at least one
 * momentary window gets the integrated loudness. A shorter clip is padded with a window of silence
 * and fed in 5 ms hops, keeping the highest momentary loudness read after each hop. The true peak
 * comes out in dB, with a floor for silence.
 */
#include "Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace SoundGen
{
    Loudness Measure(const std::vector<double>& signal, double sampleRate)
    {
        // Truncated to whole hertz.
        const unsigned long rate = static_cast<unsigned long>(sampleRate);
        ebur128_state* state = ebur128_init(1, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
        // At 48000 Hz a clip under 19200 samples counts as short.
        const bool shortClip = signal.size() < static_cast<size_t>(MomentaryWindowSeconds * sampleRate);
        double loudest = -HUGE_VAL;
        if (shortClip)
        {
            // Every 400 ms window that holds part of the clip, in steps of 5 ms, silence around it.
            std::vector<double> padded(signal);
            padded.resize(signal.size() + static_cast<size_t>(MomentaryWindowSeconds * sampleRate), 0.0);
            // One 5 ms step; at 48000 Hz, 240 samples.
            const size_t hop = rate / 200;
            for (size_t at = 0; at < padded.size(); at += hop)
            {
                // The final hop may be shorter than the others.
                size_t count = std::min(hop, padded.size() - at);
                ebur128_add_frames_double(state, padded.data() + at, count);
                double momentary = -HUGE_VAL;
                if (ebur128_loudness_momentary(state, &momentary) == EBUR128_SUCCESS)
                    loudest = std::max(loudest, momentary);
            }
        }
        else
            ebur128_add_frames_double(state, signal.data(), signal.size());

        Loudness result{};
        if (!shortClip)
            ebur128_loudness_global(state, &result.lufs);
        else
            result.lufs = loudest;
        double peak = 0.0;
        ebur128_true_peak(state, 0, &peak);
        // A zero peak would give log10(0), so silence reports −200 dB instead.
        result.truePeakDb = peak > 0.0 ? 20.0 * std::log10(peak) : -200.0;
        ebur128_destroy(&state);
        return result;
    }
}
