#pragma once

#include "AudioClip.h"

#include <cstdint>

namespace Zorva
{
    // Voice-based sound output. All operations are called on the main thread.
    class AudioEngine
    {
    public:
        // Opens the audio output; false when no output device can be used.
        virtual bool Init() = 0;
        virtual void Shutdown() = 0;
        // Fire and forget on a free voice; volume 1.0 plays the clip as decoded.
        virtual void Play(uint32_t clipId, float volume, bool loop) = 0;
        // Stops one voice playing the clip, if any.
        virtual void Stop(uint32_t clipId) = 0;
        // Takes over the clip; ids are 1, 2, 3, ... in call order. 0 never names a clip.
        virtual uint32_t AddClip(const AudioClip& clip) = 0;

        // The player's volume settings, applied to every later Play: looping clips (the music)
        // by `music`, the others (the effects) by `effects`. Both 1.0 play at the designed volume.
        void SetVolumes(float music, float effects)
        {
            m_musicVolume = music;
            m_effectsVolume = effects;
        }
        float GetMusicVolume() const { return m_musicVolume; }
        float GetEffectsVolume() const { return m_effectsVolume; }

    protected:
        float ScaledVolume(float volume, bool loop) const { return volume * (loop ? m_musicVolume : m_effectsVolume); }

    private:
        float m_musicVolume = 1.0f;
        float m_effectsVolume = 1.0f;
    };
}
