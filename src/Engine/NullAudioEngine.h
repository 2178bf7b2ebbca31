#pragma once

#include "AudioEngine.h"

namespace Zorva
{
    // Plays nothing and needs no device: the engine behind --mute. Clips are numbered as the real
    // engine numbers them, so the game runs unchanged.
    class NullAudioEngine : public AudioEngine
    {
    public:
        bool Init() override { return true; }
        void Shutdown() override {}
        void Play(uint32_t, float, bool) override {}
        void Stop(uint32_t) override {}
        // The samples are kept, like the real engine keeps them, until the process ends.
        uint32_t AddClip(const AudioClip&) override { return ++m_lastClipId; }

    private:
        uint32_t m_lastClipId = 0;
    };
}
