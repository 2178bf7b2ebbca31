#include "PortAudioEngine.h"
#include "Engine/Core/FileRead.h"
#include "Engine/Core/Log.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include <unistd.h>

namespace Zorva
{
    namespace
    {
        void PrintError(PaError error)
        {
            Log("PortAudio error", "%s", Pa_GetErrorText(error));
        }

        // PortAudio probes every ALSA device and the JACK server on start-up; both libraries print
        // each failed probe to stderr. Real failures still reach us through PortAudio's results.
        void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
        void IgnoreJackMessage(const char*) {}

        void WriteSilence(float* output, unsigned long fromFrame, unsigned long frameCount)
        {
            if (fromFrame < frameCount)
                std::memset(output + 2 * fromFrame, 0, (frameCount - fromFrame) * 2 * sizeof(float));
        }
    }

    PortAudioEngine::PortAudioEngine() = default;

    // The list loaded as ALSA will load it. PortAudio asserts (and so aborts) on a configuration
    // that defines no PCM device at all, such as an empty file: that one gets a line instead. A
    // damaged one is refused here too, in one line rather than the library's several.
    bool AudioConfigurationHasDevices(const char* configPath)
    {
        snd_config_t* pTop = nullptr;
        if (snd_config_top(&pTop) < 0)
            return true; // out of memory: the library will say so itself
        const std::string paths = configPath;
        bool loaded = true;
        size_t start = 0;
        while (loaded && start <= paths.size())
        {
            size_t end = paths.find(':', start);
            if (end == std::string::npos)
                end = paths.size();
            const std::string path = paths.substr(start, end - start);
            start = end + 1;
            snd_input_t* pInput = nullptr;
            if (path.empty())
                continue;
            loaded = snd_input_stdio_open(&pInput, path.c_str(), "r") >= 0;
            if (loaded)
            {
                loaded = snd_config_load(pTop, pInput) >= 0;
                snd_input_close(pInput);
            }
        }
        snd_config_t* pPcm = nullptr;
        const bool devices = loaded && snd_config_search(pTop, "pcm", &pPcm) >= 0 &&
                             snd_config_get_type(pPcm) == SND_CONFIG_TYPE_COMPOUND &&
                             snd_config_iterator_first(pPcm) != snd_config_iterator_end(pPcm);
        snd_config_delete(pTop);
        if (!loaded)
            Log("Audio", "cannot use the ALSA configuration %s (named by ALSA_CONFIG_PATH): it is damaged", configPath);
        else if (!devices)
            Log("Audio", "cannot use the ALSA configuration %s (named by ALSA_CONFIG_PATH): it defines no sound device",
                configPath);
        return devices;
    }

    // ALSA asserts (and so aborts the process) inside Pa_Initialize when a file named by
    // ALSA_CONFIG_PATH is missing or is a folder, and would wait for ever on a FIFO; the list is
    // checked first so the player gets a line instead.
    bool AudioConfigurationReadable(const char* configPath)
    {
        if (configPath == nullptr || *configPath == '\0')
            return true;
        std::string paths = configPath;
        size_t start = 0;
        while (start <= paths.size())
        {
            size_t end = paths.find(':', start);
            if (end == std::string::npos)
                end = paths.size();
            std::string path = paths.substr(start, end - start);
            std::string why;
            if (!path.empty() && ProbeRegularFile(path, why) != FileRead::Read)
            {
                Log("Audio", "cannot read the ALSA configuration %s (named by ALSA_CONFIG_PATH)",
                            path.c_str());
                return false;
            }
            start = end + 1;
        }
        return AudioConfigurationHasDevices(configPath);
    }

    bool PortAudioEngine::Init()
    {
        if (!AudioConfigurationReadable(std::getenv("ALSA_CONFIG_PATH")))
            return false;
        snd_lib_error_set_handler(&IgnoreAlsaMessage);
        jack_set_error_function(&IgnoreJackMessage);
        jack_set_info_function(&IgnoreJackMessage);
        PaError error = Pa_Initialize();
        if (error != paNoError)
        {
            PrintError(error);
            return false;
        }

        for (Voice& voice : m_voices)
        {
            voice.engine = this;
            // Opened at the device's own rate; Play re-opens it for a clip that needs another.
            if (!OpenVoiceStream(voice, 0.0))
            {
                error = Pa_Terminate(); // closes the streams already opened
                if (error != paNoError)
                    PrintError(error);
                for (Voice& opened : m_voices)
                    opened.stream = nullptr;
                return false;
            }
        }
        m_initialised = true;
        return true;
    }

    bool PortAudioEngine::OpenVoiceStream(Voice& voice, double sampleRate)
    {
        PaDeviceIndex deviceCount = Pa_GetDeviceCount();
        if (deviceCount < 0)
        {
            Log("PortAudio error", "Pa_CountDevices returned 0x%x", static_cast<unsigned>(deviceCount));
            return false;
        }

        PaStreamParameters outputParameters = {};
        outputParameters.device = Pa_GetDefaultOutputDevice();
        if (outputParameters.device == paNoDevice)
        {
            Log("PortAudio error", "No default device found");
            return false;
        }

        const PaDeviceInfo* deviceInfo = Pa_GetDeviceInfo(outputParameters.device);
        outputParameters.channelCount = 2;
        outputParameters.sampleFormat = paFloat32;
        outputParameters.suggestedLatency = deviceInfo->defaultLowOutputLatency;
        outputParameters.hostApiSpecificStreamInfo = nullptr;
        if (sampleRate <= 0.0)
            sampleRate = deviceInfo->defaultSampleRate;

        PaError error = Pa_OpenStream(&voice.stream, nullptr, &outputParameters, sampleRate, FramesPerBuffer,
                                      paClipOff, &PortAudioEngine::StreamCallback, &voice);
        if (error != paNoError)
        {
            PrintError(error);
            voice.stream = nullptr;
            return false;
        }

        error = Pa_SetStreamFinishedCallback(voice.stream, &PortAudioEngine::StreamFinished);
        if (error != paNoError)
        {
            PrintError(error);
            error = Pa_CloseStream(voice.stream);
            if (error != paNoError)
                PrintError(error);
            voice.stream = nullptr;
            return false;
        }

        voice.streamRate = sampleRate;
        return true;
    }

    bool PortAudioEngine::PrepareVoiceStream(Voice& voice, double sampleRate)
    {
        // A stream whose callback completed is inactive but not stopped, and PortAudio refuses to start
        // it again until it is stopped. Stopping joins its finished thread, so this does not wait.
        if (voice.stream != nullptr && Pa_IsStreamStopped(voice.stream) == 0)
            Pa_StopStream(voice.stream);

        if (voice.stream != nullptr && sampleRate > 0.0 && sampleRate != voice.streamRate)
        {
            PaError error = Pa_CloseStream(voice.stream);
            if (error != paNoError)
                PrintError(error);
            voice.stream = nullptr;
        }
        if (voice.stream == nullptr)
            return OpenVoiceStream(voice, sampleRate);
        return true;
    }

    uint32_t PortAudioEngine::AddClip(const AudioClip& clip)
    {
        ++m_lastClipId;
        m_clips.emplace(m_lastClipId, clip);
        return m_lastClipId;
    }

    void PortAudioEngine::Play(uint32_t clipId, float volume, bool loop)
    {
        if (!m_initialised)
            return;
        // Resolved here, on the main thread: an unknown id or an empty clip never reaches a stream.
        auto it = m_clips.find(clipId);
        if (it == m_clips.end())
            return;
        const AudioClip& clip = it->second;
        int channels = clip.channels > 0 ? clip.channels : 1;
        int frameCount = clip.samples != nullptr && clip.sampleCount > 0 ? clip.sampleCount / channels : 0;
        if (frameCount == 0)
            return;

        for (Voice& voice : m_voices)
        {
            if (voice.playing.load(std::memory_order_acquire))
                continue;

            // Each clip plays at its own rate, so the stream follows the clip.
            if (!PrepareVoiceStream(voice, static_cast<double>(clip.sampleRate)))
                return;

            voice.playing.store(true, std::memory_order_relaxed);
            voice.volume = ScaledVolume(volume, loop);
            voice.loop = loop;
            voice.samples = clip.samples;
            voice.sampleCount = frameCount * channels;
            voice.channels = channels;
            voice.positionLeft = 0;
            voice.positionRight = channels > 1 ? 1 : 0;
            voice.clipId.store(clipId, std::memory_order_relaxed);
            // Starting the stream starts its thread, which publishes the fields above to it.
            if (Pa_StartStream(voice.stream) != paNoError)
                ResetVoice(voice);
            return;
        }
        // All ten voices busy: the sound is dropped.
    }

    void PortAudioEngine::Stop(uint32_t clipId)
    {
        if (!m_initialised || clipId == 0)
            return;
        for (Voice& voice : m_voices)
        {
            // Relaxed is enough: a stale id only leads to stopping a stream that has already finished.
            if (voice.clipId.load(std::memory_order_relaxed) == clipId)
            {
                // Returns once the stream's thread has ended, after StreamFinished reset the voice.
                if (voice.stream != nullptr)
                    Pa_StopStream(voice.stream);
                return;
            }
        }
    }

    void PortAudioEngine::Shutdown()
    {
        if (m_initialised)
            CloseStreams();
        // Every stream is closed, so no callback can read a clip any more.
        std::unordered_set<const float*> freed;
        for (auto& [id, clip] : m_clips)
            if (clip.samples != nullptr && freed.insert(clip.samples).second)
                delete[] clip.samples;
        m_clips.clear();
    }

    void PortAudioEngine::CloseStreams()
    {
        for (Voice& voice : m_voices)
        {
            if (voice.stream == nullptr)
                continue;
            PaError error = Pa_CloseStream(voice.stream);
            if (error != paNoError)
                PrintError(error);
            voice.stream = nullptr;
        }
        PaError error = Pa_Terminate();
        if (error != paNoError)
            PrintError(error);
        m_initialised = false;
    }

    int PortAudioEngine::StreamCallback(const void*, void* output, unsigned long frameCount,
                                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* userData)
    {
        Voice& voice = *static_cast<Voice*>(userData);
        float* out = static_cast<float*>(output);

        voice.playing.store(true, std::memory_order_relaxed);
        if (voice.clipId.load(std::memory_order_relaxed) == 0 || voice.sampleCount <= 0)
        {
            WriteSilence(out, 0, frameCount);
            return paComplete;
        }

        const float* samples = voice.samples;
        const int count = voice.sampleCount;
        const int step = voice.channels;
        for (unsigned long frame = 0; frame < frameCount; ++frame)
        {
            out[2 * frame] = samples[voice.positionLeft] * voice.volume;
            voice.positionLeft += step;
            out[2 * frame + 1] = samples[voice.positionRight] * voice.volume;
            voice.positionRight += step;

            if (voice.loop)
            {
                voice.positionLeft %= count;
                voice.positionRight %= count;
            }
            else if (voice.positionLeft >= count || voice.positionRight >= count)
            {
                WriteSilence(out, frame + 1, frameCount);
                return paComplete;
            }
        }
        return paContinue;
    }

    void PortAudioEngine::StreamFinished(void* userData)
    {
        Voice& voice = *static_cast<Voice*>(userData);
        ResetVoice(voice);
    }

    void PortAudioEngine::ResetVoice(Voice& voice)
    {
        voice.volume = 0.5f;
        voice.positionLeft = 0;
        voice.positionRight = 0;
        voice.loop = false;
        voice.samples = nullptr;
        voice.sampleCount = 0;
        voice.channels = 1;
        voice.clipId.store(0, std::memory_order_relaxed);
        // Last: the main thread may take the voice as soon as it sees false.
        voice.playing.store(false, std::memory_order_release);
    }
}
