// libFuzzer target: any bytes as an Ogg Vorbis sound. The decoder must return cleanly, and a clip it
// accepts must keep its promises: whole frames, a sane layout, every value within -0.5 ... +0.5.
#include "Engine/AudioClip.h"
#include "Engine/Loader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zorva::AudioClip clip;
    if (!Zorva::Loader::DecodeAudio(data, size, &clip))
    {
        if (clip.samples != nullptr)
            __builtin_trap(); // a refusal must leave nothing behind
        return 0;
    }
    if (clip.samples == nullptr || clip.channels < 1 || clip.channels > Zorva::MaxAudioChannels ||
        clip.sampleRate < Zorva::MinAudioRate || clip.sampleRate > Zorva::MaxAudioRate || clip.sampleCount <= 0 ||
        static_cast<size_t>(clip.sampleCount) > Zorva::MaxAudioValues || clip.sampleCount % clip.channels != 0)
        __builtin_trap();
    // Reading every value lets the address sanitizer check the stated count against the allocation.
    for (int i = 0; i < clip.sampleCount; ++i)
        if (!(clip.samples[i] >= -0.5f && clip.samples[i] <= 0.5f))
            __builtin_trap();
    delete[] clip.samples;
    return 0;
}
