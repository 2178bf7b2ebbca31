#pragma once

#include "Systems/MatchContext.h"

#include <cstdint>

namespace Zorva
{
    struct LayerState;
    struct MatchSettings;

    // The rules around the steps of a match: when it is lost or won, when the final wave's boss
    // comes, and how many fixed steps each rendered frame runs at the chosen speed.
    //
    // A match advances in steps of FixedStep seconds, taken from an accumulator of real frame
    // time, so frame rate never changes how a match plays.
    class MatchFlow
    {
    public:
        MatchFlow(const MatchContext& context, LayerState* pLayerState);

        static constexpr int EndlessMode = 21;
        static constexpr float FixedStep = 1.0f / 60.0f;
        // Steps one frame may run at x1; longer frames are clamped to this many steps, so a
        // machine below 60 / MaxStepsPerFrame frames per second plays in slow motion.
        static constexpr int MaxStepsPerFrame = 5;

        // A new match with the settings' waves to survive (EndlessMode = endless).
        void Start(const MatchSettings& settings);
        // Back to a fresh match's bookkeeping; the win condition stays as it was.
        void Reset();

        // Defeat, victory and the boss, once per step after the physics. False when the match
        // ended in this step: the end layer is asked for and its sound plays.
        bool Update();
        bool HasEnded() const { return m_ended; }
        // The last wave is out and every portal is empty (never in endless mode).
        bool IsFinalWave() const;
        bool IsBossSpawned() const { return m_bossSpawned; }
        // The boss bar shows from the boss's arrival while few ships are left in the final wave.
        bool ShowsBossBar() const;
        int GetWinCondition() const { return m_winCondition; }

        // [SECTION] Steps per frame

        // Adds a rendered frame's real time (clamped against stalls) times the speed.
        void BeginFrame(float frameTime);
        // Takes one step's time from the accumulator if a step is due: time is left, the frame
        // has run fewer than StepCap() steps and the step limit is not reached.
        bool TakeStep(int stepsThisFrame);
        // Drops what the cap left over and measures the speed reached.
        void EndFrame(float frameTime, int steps);
        void CountStep() { m_stepCount += 1; }
        int64_t GetStepCount() const { return m_stepCount; }
        // Tools stop a match at an exact step: no frame runs a step past it (-1: no limit).
        void SetStepLimit(int64_t step) { m_stepLimit = step; }

        // Fast-forward: 1, 2, 3 or 10 steps per FixedStep of real time; other values are ignored.
        void SetSpeed(int speed);
        int GetSpeed() const { return m_speed; }
        // The next speed of the cycle x1 -> x2 -> x3 -> x10 -> x1.
        void CycleSpeed();
        // Steps one frame may run at the current speed.
        int StepCap() const { return MaxStepsPerFrame * m_speed; }
        // Match time per real time over the last half second or so: below the speed when the
        // machine cannot keep up.
        float GetReachedSpeed() const { return m_reachedSpeed; }

    private:
        void SpawnBoss();
        float BossMaxHealth(float defaultHealth) const;

        MatchContext m_context;
        LayerState* m_pLayerState;
        int m_winCondition = 3;
        bool m_bossSpawned = false;
        bool m_ended = false;           // the match asked for its end layer
        double m_accumulator = 0.0;     // real seconds times speed not yet stepped
        int64_t m_stepCount = 0;
        int64_t m_stepLimit = -1;
        int m_speed = 1;
        float m_reachedSpeed = 1.0f;
        float m_speedWindowTime = 0.0f;
        int m_speedWindowSteps = 0;
    };
}
