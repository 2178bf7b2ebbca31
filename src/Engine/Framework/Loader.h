#pragma once

#include <cstdint>
#include <string>

namespace Zorva
{
    class GraphicsEngine;
    class AudioEngine;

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

        const std::string& GetDataPath() const { return m_dataPath; }

    private:
        std::string m_dataPath;
    };
}
