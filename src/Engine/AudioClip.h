#pragma once

namespace Zorva
{
    // A decoded sound, its samples allocated with new[]. After AddClip the audio engine owns `samples`
    // and frees them at its Shutdown.
    struct AudioClip
    {
        int channels = 0;
        int sampleRate = 0;
        int sampleCount = 0; // values in `samples`, all channels interleaved
        float* samples = nullptr;
    };
}
