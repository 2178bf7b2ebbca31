#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zorva
{
    class GraphicsEngine;
    class AudioEngine;
    struct AudioClip;

    // What a sound file may be. A layout outside these is refused before any sample is decoded, and
    // decoding stops (refusing the file) at the value limit, whatever length the stream states.
    constexpr size_t MaxAudioFileBytes = 64u << 20;
    constexpr int MaxAudioChannels = 8;
    constexpr long MinAudioRate = 8000;
    constexpr long MaxAudioRate = 192000;
    constexpr size_t MaxAudioValues = size_t(1) << 25; // all channels: about 11 minutes of mono at 48 kHz

    // Reads assets from the data folder. Paths are relative to it and begin with "/".
    // On failure a load prints its own message, leaves *id unchanged and returns false.
    class Loader
    {
    public:
        explicit Loader(const char* dataPath) : m_dataPath(dataPath ? dataPath : "") {}

        // OBJ model with MTL colours, uploaded as one mesh.
        bool LoadModel(const char* path, GraphicsEngine* engine, uint32_t* id);
        // Whole Ogg Vorbis file, decoded and handed to the audio engine as one clip.
        bool LoadAudio(const char* path, AudioEngine* engine, uint32_t* id);

        // Decodes a whole Ogg Vorbis file held in memory: 16-bit values divided by 65535, channels
        // interleaved, the file's rate. The caller owns pClip->samples (new[]). A damaged, chained or
        // implausibly sized stream returns false with nothing allocated and pClip untouched.
        static bool DecodeAudio(const void* data, size_t size, AudioClip* pClip);

        const std::string& GetDataPath() const { return m_dataPath; }

    private:
        std::string m_dataPath;
    };
}
