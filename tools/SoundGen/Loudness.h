#pragma once

#include <vector>

namespace SoundGen
{
    // EBU R128 figures of a mono signal (full scale 1.0), measured with libebur128.
    struct Loudness
    {
        double lufs;       // integrated loudness, or the loudest momentary one for a clip under 0.4 s
        double truePeakDb; // dBTP
    };

    // Clips shorter than one momentary window have no integrated loudness: their loudest 400 ms counts.
    constexpr double MomentaryWindowSeconds = 0.4;

    Loudness Measure(const std::vector<double>& signal, double sampleRate);
}
