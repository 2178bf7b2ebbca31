/*
 * Turns real frame time into a number of fixed steps per frame. BeginFrame adds the clamped frame
 * time, times the speed, to an accumulator. Each TakeStep that succeeds within the frame removes
 * one StepSeconds from it. EndFrame drops the leftover above one step and measures the speed
 * reached over half-second windows, so a frame must run BeginFrame, then TakeStep until it
 * refuses, then EndFrame.
 */
#include "StepPacer.h"

#include <algorithm>
#include <cmath>

namespace Zorva
{
    void StepPacer::Reset() { *this = StepPacer(); }

    void StepPacer::BeginFrame(float frameTime)
    {
        // A stall (a dragged window, a debugger) must not hand the match a burst of steps:
        // the frame counts for at most MaxStepsPerFrame steps of real time.
        constexpr double MaxFrameTime = MaxStepsPerFrame * static_cast<double>(StepSeconds);
        // MaxFrameTime is 5/60 s, so a 2 s stall at x3 adds 0.25 s, exactly StepCap() = 15 steps;
        // a negative frame time counts as zero.
        const double real = std::min(static_cast<double>(std::max(frameTime, 0.0f)), MaxFrameTime);
        m_accumulator += real * m_speed;
    }

    bool StepPacer::TakeStep(int stepsThisFrame, int64_t stepsRun)
    {
        if (m_accumulator < StepSeconds || stepsThisFrame >= StepCap())
            return false;
        // The hold is worked out again each time a step is otherwise due, so raising the limit
        // lets the next due step run; a held step keeps its time in the accumulator.
        m_held = m_stepLimit >= 0 && stepsRun >= m_stepLimit;
        if (m_held)
            return false;
        m_accumulator -= StepSeconds;
        return true;
    }

    void StepPacer::EndFrame(float frameTime, int steps)
    {
        // Whatever the cap left over is dropped: slow motion, never a backlog.
        if (m_accumulator >= StepSeconds)
            m_accumulator = std::fmod(m_accumulator, static_cast<double>(StepSeconds));

        constexpr float Window = 0.5f;
        m_speedWindowTime += frameTime;
        m_speedWindowSteps += steps;
        if (m_speedWindowTime < Window)
            return;
        // E.g. 60 steps over 0.5 s give 60 * (1/60) / 0.5 = 2.0; the unclamped frame time is used,
        // so stalls lower the figure.
        m_reachedSpeed = static_cast<float>(m_speedWindowSteps) * StepSeconds / m_speedWindowTime;
        m_speedWindowTime = 0.0f;
        m_speedWindowSteps = 0;
    }

    float StepPacer::GetStepFraction() const
    {
        if (m_held)
            return 1.0f;
        return static_cast<float>(std::clamp(m_accumulator / static_cast<double>(StepSeconds), 0.0, 1.0));
    }

    void StepPacer::SetSpeed(int speed)
    {
        if (speed != 1 && speed != 2 && speed != 3 && speed != 10)
            return;
        m_speed = speed;
        m_reachedSpeed = static_cast<float>(speed);
        // Restarting the window makes the reported speed the new one until half a second has been
        // measured.
        m_speedWindowTime = 0.0f;
        m_speedWindowSteps = 0;
    }

    void StepPacer::CycleSpeed()
    {
        switch (m_speed)
        {
        case 1:
            SetSpeed(2);
            break;
        case 2:
            SetSpeed(3);
            break;
        case 3:
            SetSpeed(10);
            break;
        default:
            SetSpeed(1);
            break;
        }
    }
}
