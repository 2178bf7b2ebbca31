#pragma once

namespace Zorva
{
    // A decoded sound. After AddClip the audio engine owns `samples` for the rest of the run.
    struct AudioClip
    {
        int channels = 0;
        int sampleRate = 0;
        int sampleCount = 0; // values in `samples`, all channels interleaved
        float* samples = nullptr;
    };
}
