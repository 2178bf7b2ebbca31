#pragma once

#include "AudioMixer.h"
#include "Engine/AudioEngine.h"

#include <portaudio.h>

#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace Zorva
{
    // False, after one console line naming it, when a file in the colon-separated list `configPath`
    // (ALSA_CONFIG_PATH; null or empty: ALSA's own default) is missing, cannot be read or is not a
    // regular file (a folder, a FIFO, a device), or when the files together are damaged or define
    // no sound device at all (an empty file).
    bool AudioConfigurationReadable(const char* configPath);
    // The second half of the check above, for files known to be readable.
    bool AudioConfigurationHasDevices(const char* configPath);

    // Ten voices mixed by AudioMixer into one stereo output stream of the default device. The stream runs
    // while anything sounds: Play starts it, and its callback completes it once the mix has gone quiet.
    class PortAudioEngine : public AudioEngine
    {
    public:
        static constexpr int VoiceCount = AudioMixer::VoiceCount;
        static constexpr unsigned long FramesPerBuffer = 64;
        // The game's sounds are made at this rate; the stream asks for it and falls back to the device's.
        static constexpr double PreferredRate = 48000.0;

        PortAudioEngine();

        // Checks ALSA_CONFIG_PATH before the audio library reads it (see AudioConfigurationReadable).
        bool Init() override;
        // Closes the stream and frees every clip's samples (the engine owns them since AddClip).
        void Shutdown() override;
        // Louder sounds outrank quieter ones when all voices are busy; music (looping) outranks them all.
        void Play(uint32_t clipId, float volume, bool loop) override;
        void Stop(uint32_t clipId) override;
        uint32_t AddClip(const AudioClip& clip) override;

        // The stream callback: mixes into `output`, user data = the engine.
        static int StreamCallback(const void* input, void* output, unsigned long frameCount,
                                  const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                                  void* userData);

        VoiceView GetVoice(int index) const { return m_mixer.GetVoice(index); }
        double GetOutputRate() const { return m_mixer.GetOutputRate(); }
        // True until the stream has gone quiet and played out its last buffer: a voice ends in the callback
        // that mixes its last frames, before the device has them.
        bool IsSounding() const;

    private:
        bool OpenStream();
        void EnsureStreamRunning();

        std::unordered_map<uint32_t, AudioClip> m_clips;
        AudioMixer m_mixer;
        PaStream* m_stream = nullptr;
        // Cleared by the callback when it completes the stream; the main thread restarts it then.
        std::atomic<bool> m_streamRunning{false};
        uint32_t m_lastClipId = 0;
        bool m_initialised = false;
    };
}
