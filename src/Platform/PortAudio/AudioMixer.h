#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Zorva
{
    // A decoded clip as the mixer reads it: interleaved frames at their own rate. The samples must stay
    // valid and unchanged while any voice may play them.
    struct MixerClip
    {
        const float* samples = nullptr;
        int frameCount = 0;
        int channels = 1;
        int sampleRate = 0;
    };

    // What the main thread knows of a voice.
    struct VoiceView
    {
        bool playing = false;
        uint32_t clipId = 0; // 0 when idle
    };

    // Ten voices mixed into one stereo output, then through a look-ahead limiter on the master.
    //
    // Two threads: the main thread calls Play, Stop and GetVoice; the audio thread calls Mix. They share
    // nothing but a single-producer, single-consumer queue of commands and one atomic per voice that the
    // audio thread sets when a play has ended, so neither ever waits for the other.
    class AudioMixer
    {
    public:
        static constexpr int VoiceCount = 10;
        // Frames the limiter looks ahead, and so delays the output by (1.3 ms at 48 kHz).
        static constexpr int LimiterLookahead = 64;
        // The master never goes past this (-1 dBFS); anything quieter passes bit for bit.
        static constexpr float LimiterCeiling = 0.891f;
        // A stolen or stopped voice fades out over this many frames instead of clicking.
        static constexpr int FadeFrames = 256;

        AudioMixer();

        // Main thread, before the first Play: the rate Mix produces frames at.
        void SetOutputRate(double rate);
        double GetOutputRate() const { return m_outputRate; }

        // Main thread. Takes a free voice, else steals the least important voice no more important than
        // this sound (the oldest among equals); a looping voice is never stolen. Returns the voice, or
        // -1 when the sound is dropped. Importance is the caller's: louder sounds matter more.
        int Play(uint32_t clipId, const MixerClip& clip, float volume, float importance, bool loop);
        // Main thread. Stops the lowest-numbered voice that plays `clipId`; true when one was found.
        bool Stop(uint32_t clipId);
        VoiceView GetVoice(int index) const;

        // Audio thread: writes `frameCount` interleaved stereo frames. False once nothing sounds any more
        // (no voice, no fade, the limiter's delay empty and its gain back at 1).
        bool Mix(float* output, unsigned long frameCount);
        // Any command the audio thread has not taken yet (safe on either thread).
        bool HasPendingCommands() const;

    private:
        // A play; stops go by m_stopRequests, which cannot fill up.
        struct Command
        {
            bool loop = false;
            int voice = 0;
            uint32_t generation = 0;
            const float* samples = nullptr;
            uint64_t frameCount = 0;
            int channels = 1;
            uint64_t step = 0; // clip frames per output frame, 32.32 fixed point
            float volume = 0.0f;
        };

        // The audio thread's copy of a sounding voice.
        struct Sounding
        {
            bool active = false;
            bool loop = false;
            const float* samples = nullptr;
            uint64_t frameCount = 0;
            int channels = 1;
            uint64_t position = 0; // 32.32 fixed point, in clip frames
            uint64_t step = 0;
            float volume = 0.0f;
            uint32_t generation = 0;
            int fadeLeft = 0; // tails only: frames until silent
        };

        // The main thread's record of a voice.
        struct Slot
        {
            uint32_t clipId = 0;
            uint32_t generation = 0; // of the latest play sent to the audio thread
            float importance = 0.0f;
            bool loop = false;
            bool stopping = false;
            uint64_t order = 0;
        };

        static constexpr uint32_t QueueSize = 256;
        static constexpr int ChunkFrames = 64;

        bool SlotFree(int index) const;
        bool Push(const Command& command);
        void TakeCommands();
        void StartTail(const Sounding& voice);
        // Adds the voice's next frames; false when a non-looping clip has ended.
        static bool Accumulate(Sounding& voice, float* mix, int frames, int fadeFrames);
        void Limit(float* mix, float* output, int frames);

        // [main thread]
        std::array<Slot, VoiceCount> m_slots;
        uint64_t m_playCount = 0;
        double m_outputRate = 48000.0;

        // [shared]
        std::array<Command, QueueSize> m_queue;
        std::atomic<uint32_t> m_queueHead{0}; // written by the main thread
        std::atomic<uint32_t> m_queueTail{0}; // written by the audio thread
        std::array<std::atomic<uint32_t>, VoiceCount> m_finished; // generation of the last play that ended
        // The generation of each voice's play to stop: a stop is never lost to a full queue (a looping
        // sound would play on for good).
        std::array<std::atomic<uint32_t>, VoiceCount> m_stopRequests;

        // [audio thread]
        std::array<Sounding, VoiceCount> m_voices;
        std::array<Sounding, VoiceCount> m_tails;
        float m_mix[2 * ChunkFrames];
        float m_delay[2 * (LimiterLookahead + 1)];
        float m_needed[LimiterLookahead + 1];  // gain each input frame in the window needs
        float m_minima[LimiterLookahead + 1];  // the window minimum at each of the last frames
        int m_limiterAt = 0;
        int m_neededBelowOne = 0;
        int m_minimaBelowOne = 0;
        int m_delayAudible = 0; // frames in the delay line that are not silence
        // Double: a float gain this close to 1 could not take the release's tiny steps.
        double m_gain = 1.0;
        double m_release = 0.0; // per-frame factor of the gain's way back to 1
    };
}
