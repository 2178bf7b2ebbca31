#include "PortAudioEngine.h"
#include "Engine/Core/FileRead.h"
#include "Engine/Core/Log.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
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
        // Before the configuration check too, which runs ALSA's own parser: its complaints
        // become our one line.
        snd_lib_error_set_handler(&IgnoreAlsaMessage);
        if (!AudioConfigurationReadable(std::getenv("ALSA_CONFIG_PATH")))
            return false;
        jack_set_error_function(&IgnoreJackMessage);
        jack_set_info_function(&IgnoreJackMessage);
        PaError error = Pa_Initialize();
        if (error != paNoError)
        {
            PrintError(error);
            return false;
        }
        if (!OpenStream())
        {
            error = Pa_Terminate();
            if (error != paNoError)
                PrintError(error);
            return false;
        }
        m_initialised = true;
        return true;
    }

    bool PortAudioEngine::OpenStream()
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

        // The clips' own rate if the device takes it, so they play unresampled; else the device's.
        double rate = PreferredRate;
        if (Pa_IsFormatSupported(nullptr, &outputParameters, rate) != paFormatIsSupported)
            rate = deviceInfo->defaultSampleRate;
        // No clipping by the library: the mixer's limiter keeps the output in range.
        PaError error = Pa_OpenStream(&m_stream, nullptr, &outputParameters, rate, FramesPerBuffer, paClipOff,
                                      &PortAudioEngine::StreamCallback, this);
        if (error != paNoError)
        {
            PrintError(error);
            m_stream = nullptr;
            return false;
        }
        m_mixer.SetOutputRate(rate);
        return true;
    }

    void PortAudioEngine::EnsureStreamRunning()
    {
        if (m_streamRunning.load(std::memory_order_seq_cst))
            return;
        // A stream whose callback completed is inactive but not stopped, and PortAudio refuses to start
        // it again until it is stopped; stopping joins its finished thread, so this does not wait long.
        if (Pa_IsStreamStopped(m_stream) == 0)
            Pa_StopStream(m_stream);
        m_streamRunning.store(true, std::memory_order_seq_cst);
        if (Pa_StartStream(m_stream) != paNoError)
            m_streamRunning.store(false, std::memory_order_seq_cst);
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
        // Resolved here, on the main thread: an unknown id or an empty clip never reaches the mixer.
        auto it = m_clips.find(clipId);
        if (it == m_clips.end())
            return;
        const AudioClip& clip = it->second;
        MixerClip mixerClip;
        mixerClip.samples = clip.samples;
        mixerClip.channels = clip.channels > 0 ? clip.channels : 1;
        mixerClip.frameCount = clip.samples != nullptr && clip.sampleCount > 0 ? clip.sampleCount / mixerClip.channels : 0;
        mixerClip.sampleRate = clip.sampleRate;
        const float importance = loop ? std::numeric_limits<float>::infinity() : volume;
        if (m_mixer.Play(clipId, mixerClip, ScaledVolume(volume, loop), importance, loop) >= 0)
            EnsureStreamRunning();
    }

    void PortAudioEngine::Stop(uint32_t clipId)
    {
        if (!m_initialised)
            return;
        if (m_mixer.Stop(clipId))
            EnsureStreamRunning();
    }

    bool PortAudioEngine::IsSounding() const
    {
        return m_initialised && m_stream != nullptr && Pa_IsStreamActive(m_stream) == 1;
    }

    void PortAudioEngine::Shutdown()
    {
        if (m_initialised)
        {
            PaError error = Pa_CloseStream(m_stream);
            if (error != paNoError)
                PrintError(error);
            m_stream = nullptr;
            error = Pa_Terminate();
            if (error != paNoError)
                PrintError(error);
            m_initialised = false;
        }
        // The stream is closed, so no callback can read a clip any more.
        std::unordered_set<const float*> freed;
        for (auto& [id, clip] : m_clips)
            if (clip.samples != nullptr && freed.insert(clip.samples).second)
                delete[] clip.samples;
        m_clips.clear();
    }

    int PortAudioEngine::StreamCallback(const void*, void* output, unsigned long frameCount,
                                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* userData)
    {
        PortAudioEngine& engine = *static_cast<PortAudioEngine*>(userData);
        if (engine.m_mixer.Mix(static_cast<float*>(output), frameCount))
            return paContinue;
        // Quiet: complete, unless a command came in meanwhile. Both sides are sequentially consistent, so
        // either this sees the command or Play sees the stream stopping and restarts it.
        engine.m_streamRunning.store(false, std::memory_order_seq_cst);
        if (engine.m_mixer.HasPendingCommands())
        {
            engine.m_streamRunning.store(true, std::memory_order_seq_cst);
            return paContinue;
        }
        return paComplete;
    }
}
