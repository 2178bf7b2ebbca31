/*
 * Mixes up to ten voices, plus one fade-out tail per voice, into interleaved stereo and passes the
 * sum through a look-ahead limiter. On the main thread, Play picks a slot, gives it the next
 * generation and pushes a play command onto the queue; Stop publishes the generation to stop in
 * m_stopRequests. On the audio thread, each Mix first runs TakeCommands, then adds every voice and
 * tail in chunks of up to 64 frames and limits each chunk. A voice that ends stores its generation
 * in m_finished, and that is what makes its slot free to Play again. SetOutputRate must come
 * before the first Play, because each command's step is computed from m_outputRate.
 */
#include "AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Zorva
{
    namespace
    {
        constexpr uint64_t One = uint64_t(1) << 32; // one clip frame in 32.32 fixed point
        // Sets m_release: at 48 kHz the factor is exp(-1/3840), so the gap between the gain and 1
        // shrinks by a factor of e every 3840 frames.
        constexpr double ReleaseSeconds = 0.08;
        // Where the limiter's gain is taken as back at 1: 0.001 dB, far under anything heard.
        constexpr double GainSnap = 1e-4;
    }

    AudioMixer::AudioMixer()
    {
        for (std::atomic<uint32_t>& finished : m_finished)
            finished.store(0, std::memory_order_relaxed);
        for (std::atomic<uint32_t>& stop : m_stopRequests)
            stop.store(0, std::memory_order_relaxed);
        std::fill(std::begin(m_delay), std::end(m_delay), 0.0f);
        // The needed gains and window minima start at 1, so the below-one counters, which start at
        // 0, agree with the arrays.
        std::fill(std::begin(m_needed), std::end(m_needed), 1.0f);
        std::fill(std::begin(m_minima), std::end(m_minima), 1.0f);
        // Derives m_release for the default 48 kHz, so it is valid even if SetOutputRate is never
        // called.
        SetOutputRate(m_outputRate);
    }

    void AudioMixer::SetOutputRate(double rate)
    {
        m_outputRate = rate;
        m_release = std::exp(-1.0 / (ReleaseSeconds * rate));
    }

    // [SECTION] Main thread

    bool AudioMixer::SlotFree(int index) const
    {
        // Slot generations and m_finished both start at 0, so every voice is free at first. A slot
        // is busy from the moment Play bumps its generation until the audio thread stores that
        // same generation.
        return m_finished[index].load(std::memory_order_acquire) == m_slots[index].generation;
    }

    VoiceView AudioMixer::GetVoice(int index) const
    {
        if (SlotFree(index))
            return {};
        return {true, m_slots[index].clipId};
    }

    bool AudioMixer::Push(const Command& command)
    {
        uint32_t head = m_queueHead.load(std::memory_order_relaxed);
        // Unsigned subtraction gives the number of queued commands even after the counters wrap,
        // and QueueSize divides 2^32, so head % QueueSize stays continuous across the wrap.
        if (head - m_queueTail.load(std::memory_order_acquire) >= QueueSize)
            return false;
        // The command is written before head is published, so the audio thread's acquire load of
        // head sees it complete.
        m_queue[head % QueueSize] = command;
        // Sequentially consistent, so an audio thread about to go idle either sees this command or is
        // seen to have gone idle (PortAudioEngine restarts the stream then).
        m_queueHead.store(head + 1, std::memory_order_seq_cst);
        return true;
    }

    bool AudioMixer::HasPendingCommands() const
    {
        return m_queueHead.load(std::memory_order_seq_cst) != m_queueTail.load(std::memory_order_seq_cst);
    }

    int AudioMixer::Play(uint32_t clipId, const MixerClip& clip, float volume, float importance, bool loop)
    {
        if (clip.samples == nullptr || clip.frameCount <= 0 || clip.channels <= 0 || clip.sampleRate <= 0)
            return -1;
        // Fails before a voice is chosen or stolen, so a full queue leaves every slot as it was.
        if (m_queueHead.load(std::memory_order_relaxed) - m_queueTail.load(std::memory_order_acquire) >= QueueSize)
            return -1; // the audio thread is not keeping up; a dropped sound is better than a wait

        // Takes the lowest-numbered free voice.
        int chosen = -1;
        for (int i = 0; i < VoiceCount && chosen < 0; ++i)
            if (SlotFree(i))
                chosen = i;
        if (chosen < 0)
        {
            // A voice being stopped goes first, then the least important, then the oldest.
            auto rank = [&](int i) { return m_slots[i].stopping ? -1.0f : m_slots[i].importance; };
            for (int i = 0; i < VoiceCount; ++i)
            {
                const Slot& slot = m_slots[i];
                // Example: with voices at importance 0.2 (order 5), 0.2 (order 3) and 0.7, a new
                // sound of importance 0.5 skips the 0.7 voice and takes the order-3 one.
                if ((slot.loop && !slot.stopping) || rank(i) > importance)
                    continue;
                if (chosen < 0 || rank(i) < rank(chosen) ||
                    (rank(i) == rank(chosen) && slot.order < m_slots[chosen].order))
                    chosen = i;
            }
        }
        if (chosen < 0)
            return -1;

        Slot& slot = m_slots[chosen];
        Command command;
        command.loop = loop;
        command.voice = chosen;
        // The new generation differs from the one in m_finished, so the slot reads busy until this
        // play ends, and a stop aimed at the previous play no longer matches.
        command.generation = slot.generation + 1;
        command.samples = clip.samples;
        command.frameCount = static_cast<uint64_t>(clip.frameCount);
        command.channels = clip.channels;
        // Clip frames per output frame in 32.32 fixed point: a 44100 Hz clip at 48000 Hz gives
        // 0.91875 × 2^32 ≈ 3946001203.
        command.step = static_cast<uint64_t>(std::llround(clip.sampleRate / m_outputRate * static_cast<double>(One)));
        command.volume = volume;
        if (command.step == 0 || !Push(command))
            return -1;
        // The slot is updated only after the push succeeds. The rising order ranks newer plays as
        // younger when a voice is stolen.
        slot = {clipId, command.generation, importance, loop, false, ++m_playCount};
        return chosen;
    }

    bool AudioMixer::Stop(uint32_t clipId)
    {
        // 0 is the idle clipId that GetVoice reports, so it never names a sound.
        if (clipId == 0)
            return false;
        for (int i = 0; i < VoiceCount; ++i)
        {
            Slot& slot = m_slots[i];
            if (slot.clipId != clipId || slot.stopping || SlotFree(i))
                continue;
            // Stops by generation, not by clip, so a later play in this slot is not cut by this
            // request.
            m_stopRequests[i].store(slot.generation, std::memory_order_release);
            // Marks the slot so that a second Stop of the same clip moves on to the next voice,
            // and so that Play steals this voice first.
            slot.stopping = true;
            return true;
        }
        return false;
    }

    // [SECTION] Audio thread

    void AudioMixer::StartTail(const Sounding& voice)
    {
        // The tail with the least left to play makes room when all are fading.
        Sounding* tail = &m_tails[0];
        // Takes the first idle tail. Otherwise it keeps the active one, among those scanned, with
        // the fewest fade frames left.
        for (Sounding& candidate : m_tails)
        {
            if (!candidate.active)
            {
                tail = &candidate;
                break;
            }
            if (candidate.fadeLeft < tail->fadeLeft)
                tail = &candidate;
        }
        *tail = voice;
        // The copied position lets the fade continue from where the voice was, rather than restart
        // the clip.
        tail->fadeLeft = FadeFrames;
    }

    void AudioMixer::TakeCommands()
    {
        uint32_t tail = m_queueTail.load(std::memory_order_relaxed);
        // The acquire load pairs with Push's store, so every command up to head is fully visible.
        const uint32_t head = m_queueHead.load(std::memory_order_acquire);
        for (; tail != head; ++tail)
        {
            const Command& command = m_queue[tail % QueueSize];
            Sounding& voice = m_voices[command.voice];
            // A voice that is still sounding moves to a tail and fades out instead of being cut
            // off.
            if (voice.active)
                StartTail(voice);
            voice.active = true;
            voice.loop = command.loop;
            voice.samples = command.samples;
            voice.frameCount = command.frameCount;
            voice.channels = command.channels;
            voice.position = 0;
            voice.step = command.step;
            voice.volume = command.volume;
            voice.generation = command.generation;
            voice.fadeLeft = 0;
        }
        // The release store hands the consumed queue entries back to Push.
        m_queueTail.store(tail, std::memory_order_release);
        // After the plays: a stop asked for before its play arrived still finds it. (A play that
        // ended by itself before its stop arrived has been reported already.)
        for (int v = 0; v < VoiceCount; ++v)
        {
            Sounding& voice = m_voices[v];
            if (voice.active && m_stopRequests[v].load(std::memory_order_acquire) == voice.generation)
            {
                StartTail(voice);
                voice.active = false;
                // Reporting the stop frees the slot on the main thread.
                m_finished[v].store(voice.generation, std::memory_order_release);
            }
        }
    }

    bool AudioMixer::Accumulate(Sounding& voice, float* mix, int frames, int fadeFrames)
    {
        // The clip's end in fixed point: a 100-frame clip ends at 100 << 32.
        const uint64_t end = voice.frameCount * One;
        // A mono clip feeds channel 0 to both sides. Any channels beyond the second are never
        // read.
        const int right = voice.channels > 1 ? 1 : 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            const uint64_t index = voice.position >> 32;
            const float* at = voice.samples + index * static_cast<uint64_t>(voice.channels);
            float left = at[0];
            float other = at[right];
            const uint32_t fraction = static_cast<uint32_t>(voice.position);
            if (fraction != 0)
            {
                // Between two frames of a clip at another rate: straight-line interpolation.
                uint64_t nextIndex = index + 1 < voice.frameCount ? index + 1 : (voice.loop ? 0 : index);
                const float* next = voice.samples + nextIndex * static_cast<uint64_t>(voice.channels);
                float f = static_cast<float>(fraction * (1.0 / 4294967296.0));
                left += (next[0] - left) * f;
                other += (next[right] - other) * f;
            }
            float gain = voice.volume;
            if (fadeFrames > 0)
                gain *= static_cast<float>(voice.fadeLeft) / static_cast<float>(fadeFrames);
            mix[2 * frame] += left * gain;
            mix[2 * frame + 1] += other * gain;
            if (fadeFrames > 0 && --voice.fadeLeft <= 0)
                return false;

            voice.position += voice.step;
            if (voice.position >= end)
            {
                if (!voice.loop)
                    return false;
                // The modulo keeps the overshoot past the end, so a loop stays in phase: a
                // position of 100.5 frames in a 100-frame clip continues at 0.5.
                voice.position %= end;
            }
        }
        return true;
    }

    // Look-ahead limiter. The gain each input frame needs to stay under the ceiling enters a window of
    // LimiterLookahead + 1 frames; the window's minimum, averaged over as many frames, ramps the gain down
    // in time for the loudest frame as it leaves the delay line, and it recovers over ReleaseSeconds.
    void AudioMixer::Limit(float* mix, float* output, int frames)
    {
        constexpr int Window = LimiterLookahead + 1;
        for (int frame = 0; frame < frames; ++frame)
        {
            const int at = m_limiterAt;
            m_limiterAt = at + 1 == Window ? 0 : at + 1;
            const float left = mix[2 * frame];
            const float right = mix[2 * frame + 1];

            // Keeps a count of non-silent frames in the delay line by removing the frame being
            // overwritten and adding the incoming one.
            m_delayAudible -= (m_delay[2 * at] != 0.0f || m_delay[2 * at + 1] != 0.0f) ? 1 : 0;
            m_delayAudible += (left != 0.0f || right != 0.0f) ? 1 : 0;
            m_delay[2 * at] = left;
            m_delay[2 * at + 1] = right;

            const float peak = std::max(std::fabs(left), std::fabs(right));
            // Example: a peak of 1.782 needs a gain of 0.891 / 1.782 = 0.5.
            const float needed = peak > LimiterCeiling ? LimiterCeiling / peak : 1.0f;
            // Counting the entries below 1 lets the 65-entry scan be skipped while nothing needs
            // reducing.
            m_neededBelowOne += (needed < 1.0f ? 1 : 0) - (m_needed[at] < 1.0f ? 1 : 0);
            m_needed[at] = needed;

            float minimum = 1.0f;
            if (m_neededBelowOne > 0)
                for (float n : m_needed)
                    minimum = std::min(minimum, n);
            m_minimaBelowOne += (minimum < 1.0f ? 1 : 0) - (m_minima[at] < 1.0f ? 1 : 0);
            m_minima[at] = minimum;

            float target = 1.0f;
            if (m_minimaBelowOne > 0)
            {
                float sum = 0.0f;
                for (float m : m_minima)
                    sum += m;
                // A frame that enters at t keeps every minimum from t to t+64 at or below its
                // need. It leaves the delay at t+64, and at that point all 65 entries are that
                // low, so the average has reached its gain.
                target = std::min(sum / static_cast<float>(Window), 1.0f);
            }
            double released = 1.0 - (1.0 - m_gain) * m_release;
            // The attack follows the target at once through the minimum, while the release creeps
            // toward 1 and snaps to 1 once it is within GainSnap.
            m_gain = std::min(static_cast<double>(target), released > 1.0 - GainSnap ? 1.0 : released);

            // The oldest frame in the window, LimiterLookahead frames after it came in.
            const int oldest = m_limiterAt;
            const float gain = static_cast<float>(m_gain);
            output[2 * frame] = m_delay[2 * oldest] * gain;
            output[2 * frame + 1] = m_delay[2 * oldest + 1] * gain;
        }
    }

    bool AudioMixer::Mix(float* output, unsigned long frameCount)
    {
        // Commands are taken once per callback, so plays and stops take effect at buffer
        // boundaries.
        TakeCommands();
        bool sounding = false;
        for (unsigned long done = 0; done < frameCount;)
        {
            // Limits each pass to ChunkFrames, the size of m_mix.
            const int frames = static_cast<int>(std::min<unsigned long>(ChunkFrames, frameCount - done));
            std::memset(m_mix, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
            for (int v = 0; v < VoiceCount; ++v)
            {
                Sounding& voice = m_voices[v];
                if (voice.active && !Accumulate(voice, m_mix, frames, 0))
                {
                    voice.active = false;
                    m_finished[v].store(voice.generation, std::memory_order_release);
                }
                Sounding& tail = m_tails[v];
                if (tail.active && !Accumulate(tail, m_mix, frames, FadeFrames))
                    tail.active = false;
            }
            Limit(m_mix, output + 2 * done, frames);
            done += static_cast<unsigned long>(frames);
        }
        for (int v = 0; v < VoiceCount; ++v)
            sounding = sounding || m_voices[v].active || m_tails[v].active;
        // Keeps reporting sound while the delay still holds audio or the gain is still recovering,
        // so the limiter's output is not cut short.
        return sounding || m_delayAudible > 0 || m_minimaBelowOne > 0 || m_gain < 1.0;
    }
}
