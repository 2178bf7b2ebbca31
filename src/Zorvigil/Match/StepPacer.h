#pragma once

#include <cstdint>

namespace Zorva
{
    // How many fixed steps each rendered frame runs at the chosen speed. A match advances in
    // steps of StepSeconds, taken from an accumulator of real frame time, so frame rate never
    // changes how a match plays; only how many steps a frame runs.
    class StepPacer
    {
    public:
        static constexpr float StepSeconds = 1.0f / 60.0f;
        // Steps one frame may run at x1; longer frames are clamped to this many steps, so a
        // machine below 60 / MaxStepsPerFrame frames per second plays in slow motion.
        static constexpr int MaxStepsPerFrame = 5;

        // Back to x1 with nothing accumulated and no step limit.
        void Reset();

        // Adds a rendered frame's real time (clamped against stalls) times the speed.
        void BeginFrame(float frameTime);
        // Takes one step's time from the accumulator if a step is due: time is left, the frame
        // has run fewer than StepCap() steps and the match has not reached the step limit.
        bool TakeStep(int stepsThisFrame, int64_t stepsRun);
        // Drops what the cap left over and measures the speed reached.
        void EndFrame(float frameTime, int steps);
        // Tools stop a match at an exact step: no frame runs a step past it (-1: no limit).
        void SetStepLimit(int64_t step)
        {
            m_stepLimit = step;
            m_held = false;
        }

        // Fast-forward: 1, 2, 3 or 10 steps per StepSeconds of real time; other values are ignored.
        void SetSpeed(int speed);
        int GetSpeed() const { return m_speed; }
        // The next speed of the cycle x1 -> x2 -> x3 -> x10 -> x1.
        void CycleSpeed();
        // How far into the next step the accumulated time reaches, 0 ... 1: the scene is drawn
        // that far between the last two steps. 1 while the step limit holds the match (the last
        // step is drawn as it stands).
        float GetStepFraction() const;
        // Steps one frame may run at the current speed.
        int StepCap() const { return MaxStepsPerFrame * m_speed; }
        // Match time per real time over the last half second or so: below the speed when the
        // machine cannot keep up.
        float GetReachedSpeed() const { return m_reachedSpeed; }

    private:
        double m_accumulator = 0.0; // real seconds times speed not yet stepped
        int64_t m_stepLimit = -1;
        bool m_held = false; // the step limit refused the last step due
        int m_speed = 1;
        float m_reachedSpeed = 1.0f;
        float m_speedWindowTime = 0.0f;
        int m_speedWindowSteps = 0;
    };
}
