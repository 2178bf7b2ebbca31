#include "Loader.h"

#include "AudioClip.h"
#include "AudioEngine.h"
#include "Engine/Core/Assert.h"
#include "Engine/Core/FileRead.h"
#include "Engine/Core/Log.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Zorva
{
    namespace
    {
        // The bytes of one file, read by the decoder through callbacks, so no input can make it
        // touch the disk again or read past the end.
        struct MemorySource
        {
            const unsigned char* data;
            size_t size;
            size_t position;
        };

        size_t ReadMemory(void* pOut, size_t size, size_t count, void* pSource)
        {
            MemorySource& source = *static_cast<MemorySource*>(pSource);
            if (size == 0)
                return 0;
            size_t items = std::min(count, (source.size - source.position) / size);
            std::memcpy(pOut, source.data + source.position, items * size);
            source.position += items * size;
            return items;
        }

        bool DecodeOpened(OggVorbis_File* pFile, std::vector<short>* pValues, int* pChannels, int* pRate)
        {
            const vorbis_info* pInfo = ov_info(pFile, -1);
            if (!pInfo || pInfo->channels < 1 || pInfo->channels > MaxAudioChannels ||
                pInfo->rate < MinAudioRate || pInfo->rate > MaxAudioRate)
                return false;
            const int channels = pInfo->channels;
            const long rate = pInfo->rate;
            const long serial = ov_serialnumber(pFile, -1);
            // Whatever length the stream states, no more than this is ever decoded or allocated.
            const size_t most = MaxAudioValues / static_cast<size_t>(channels) * static_cast<size_t>(channels);

            char buffer[8192];
            for (;;)
            {
                int link = 0;
                long bytes = ov_read(pFile, buffer, sizeof(buffer), 0, 2, 1, &link);
                if (bytes == 0)
                    break;
                // A hole (a damaged or missing page) or a broken packet: the file is damaged.
                if (bytes < 0 || bytes % 2 != 0)
                    return false;
                // A chained file may change its layout between links; the game's sounds are one stream.
                if (ov_serialnumber(pFile, -1) != serial)
                    return false;
                size_t count = static_cast<size_t>(bytes) / 2;
                if (pValues->size() + count > most)
                    return false;
                size_t at = pValues->size();
                pValues->resize(at + count);
                std::memcpy(pValues->data() + at, buffer, count * 2);
            }
            if (pValues->empty() || pValues->size() % static_cast<size_t>(channels) != 0)
                return false;
            *pChannels = channels;
            *pRate = static_cast<int>(rate);
            return true;
        }
    }

    bool Loader::DecodeAudio(const void* data, size_t size, AudioClip* pClip)
    {
        ZORVA_ASSERT(pClip != nullptr);
        if (data == nullptr || size == 0 || size > MaxAudioFileBytes)
            return false;

        // Read as a stream, without seeking: the library's whole-file scan of a seekable source is
        // where damaged chained files make it lose memory, and nothing here needs random access.
        MemorySource source{static_cast<const unsigned char*>(data), size, 0};
        ov_callbacks callbacks{&ReadMemory, nullptr, nullptr, nullptr};
        OggVorbis_File file;
        if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0)
            return false; // the library has released what it opened

        std::vector<short> values;
        int channels = 0;
        int rate = 0;
        bool decoded = DecodeOpened(&file, &values, &channels, &rate);
        ov_clear(&file);
        if (!decoded)
            return false;

        // Every channel is kept, interleaved, so the engine can play the clip in its own layout.
        AudioClip clip;
        clip.channels = channels;
        clip.sampleRate = rate;
        clip.sampleCount = static_cast<int>(values.size());
        clip.samples = new float[values.size()];
        for (size_t i = 0; i < values.size(); ++i)
            clip.samples[i] = static_cast<float>(values[i] / 65535.0);
        *pClip = clip;
        return true;
    }

    bool Loader::LoadAudio(const char* path, AudioEngine* engine, uint32_t* id)
    {
        ZORVA_ASSERT(path != nullptr && engine != nullptr && id != nullptr);

        std::string afilepath = m_dataPath + path;
        std::string bytes;
        std::string why;
        AudioClip clip;
        // Anything but a regular file (a FIFO would block the start for good) is refused unread.
        if (ReadFileLimited(afilepath, MaxAudioFileBytes, bytes, why) != FileRead::Read ||
            !DecodeAudio(bytes.data(), bytes.size(), &clip))
        {
            LogError(nullptr, "Failed to load audio file. %s", afilepath.c_str());
            return false;
        }
        *id = engine->AddClip(clip);
        return true;
    }
}
