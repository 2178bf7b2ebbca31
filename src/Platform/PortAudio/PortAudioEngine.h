#pragma once

#include "Engine/AudioEngine.h"

#include <portaudio.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace Zorva
{
    class PortAudioEngine;

    // False, after one console line naming it, when a file in the colon-separated list `configPath`
    // (ALSA_CONFIG_PATH; null or empty: ALSA's own default) is missing, cannot be read or is not a
    // regular file (a folder, a FIFO, a device), or when the files together are damaged or define
    // no sound device at all (an empty file).
    bool AudioConfigurationReadable(const char* configPath);
    // The second half of the check above, for files known to be readable.
    bool AudioConfigurationHasDevices(const char* configPath);

    // One playback slot with its own output stream.
    //
    // Ownership moves with `playing`: while it is false the main thread owns every field; Play hands the
    // voice to the stream's thread by starting the stream, and StreamFinished hands it back by storing
    // false with release order after resetting the fields. `clipId` is also atomic because Stop reads it
    // while the voice plays.
    struct Voice
    {
        PortAudioEngine* engine = nullptr;
        PaStream* stream = nullptr;
        std::atomic<bool> playing{false};
        std::atomic<uint32_t> clipId{0};
        float volume = 0.5f;
        int positionLeft = 0;  // index into `samples` of the next value for the left channel
        int positionRight = 0; // same for the right channel (the left one again for a mono clip)
        bool loop = false;

        // The clip as Play found it, so the stream's thread never touches the clip map.
        const float* samples = nullptr;
        int sampleCount = 0; // whole frames only: a multiple of `channels`
        int channels = 1;
        double streamRate = 0.0; // rate the stream is open at; re-opened when a clip needs another
    };

    // Ten voices, each on its own stereo output stream of the default device; the system mixes them.
    class PortAudioEngine : public AudioEngine
    {
    public:
        static constexpr int VoiceCount = 10;
        static constexpr unsigned long FramesPerBuffer = 64;

        PortAudioEngine();

        // Checks ALSA_CONFIG_PATH before the audio library reads it (see AudioConfigurationReadable).
        bool Init() override;
        // Closes the streams and frees every clip's samples (the engine owns them since AddClip).
        void Shutdown() override;
        void Play(uint32_t clipId, float volume, bool loop) override;
        void Stop(uint32_t clipId) override;
        uint32_t AddClip(const AudioClip& clip) override;

        // The stream callbacks, public so tests can drive a voice with their own buffers.
        static int StreamCallback(const void* input, void* output, unsigned long frameCount,
                                  const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                                  void* userData);
        static void StreamFinished(void* userData);

        const Voice& GetVoice(int index) const { return m_voices[index]; }

    private:
        bool OpenVoiceStream(Voice& voice, double sampleRate);
        void CloseStreams();
        bool PrepareVoiceStream(Voice& voice, double sampleRate);
        static void ResetVoice(Voice& voice);

        std::unordered_map<uint32_t, AudioClip> m_clips;
        std::array<Voice, VoiceCount> m_voices;
        uint32_t m_lastClipId = 0;
        bool m_initialised = false;
    };
}
