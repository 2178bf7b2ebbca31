#include "Loader.h"

#include "AudioClip.h"
#include "AudioEngine.h"
#include "Engine/Core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Debian's libstb carries the decoder; the header only declares it here.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace Zorva
{
    bool Loader::LoadAudio(const char* path, AudioEngine* engine, uint32_t* id)
    {
        ZORVA_ASSERT(path != nullptr && engine != nullptr && id != nullptr);

        std::string afilepath = m_dataPath + path;
        int channels = 0;
        int sampleRate = 0;
        short* output = nullptr;
        int frames = stb_vorbis_decode_filename(afilepath.c_str(), &channels, &sampleRate, &output);
        if (frames < 0 || channels <= 0)
        {
            std::free(output);
            std::fprintf(stderr, "Failed to load audio file.\n");
            return false;
        }

        // Every channel is kept, interleaved, so the engine can play the clip in its own layout.
        AudioClip clip;
        clip.channels = channels;
        clip.sampleRate = sampleRate;
        clip.sampleCount = frames * channels;
        clip.samples = new float[clip.sampleCount];
        for (int i = 0; i < clip.sampleCount; ++i)
            clip.samples[i] = static_cast<float>(output[i] / 65535.0);
        std::free(output);

        *id = engine->AddClip(clip);
        return true;
    }
}
