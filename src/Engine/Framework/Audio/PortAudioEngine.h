/*
 * Audio engine that accepts every call and plays nothing: Init always succeeds, and AddClip only
 * numbers clips from 1 upward.
 */
#pragma once

#include "Engine/Framework/AudioEngine.h"

namespace Zorva
{
    // Placeholder until the PortAudio engine lands.
    class PortAudioEngine : public AudioEngine
    {
    public:
        bool Init() override { return true; }
        void Shutdown() override {}
        void Play(uint32_t, float, bool) override {}
        void Stop(uint32_t) override {}
        uint32_t AddClip(const AudioClip&) override { return ++m_clipCount; }

    private:
        uint32_t m_clipCount = 0;
    };
}
