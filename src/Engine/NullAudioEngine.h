#pragma once

#include "AudioEngine.h"

#include <vector>

namespace Zorva
{
    // Plays nothing and needs no device: the engine behind --mute. Clips are numbered as the real
    // engine numbers them, so the game runs unchanged.
    class NullAudioEngine : public AudioEngine
    {
    public:
        ~NullAudioEngine() { Shutdown(); }

        bool Init() override { return true; }
        // Frees the clips' samples at the same point the real engine does.
        void Shutdown() override
        {
            for (float* samples : m_samples)
                delete[] samples;
            m_samples.clear();
        }
        void Play(uint32_t, float, bool) override {}
        void Stop(uint32_t) override {}
        uint32_t AddClip(const AudioClip& clip) override
        {
            m_samples.push_back(clip.samples);
            return ++m_lastClipId;
        }

    private:
        uint32_t m_lastClipId = 0;
        std::vector<float*> m_samples; // owned, as AddClip's contract says
    };
}
