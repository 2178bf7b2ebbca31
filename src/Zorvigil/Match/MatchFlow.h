#pragma once

#include "Journal.h"
#include "Zorvigil/Entities/MatchLengths.h"

#include "Zorvigil/Systems/MatchContext.h"

namespace Zorva
{
    struct MatchSettings;

    // The rules around the steps of a match: when it is lost or won and when the final wave's
    // boss comes.
    class MatchFlow
    {
    public:
        explicit MatchFlow(const MatchContext& context);

        // A new match with the settings' waves to survive (MatchLength::Endless = endless).
        void Start(const MatchSettings& settings);
        // Back to a fresh match's bookkeeping; the win condition stays as it was.
        void Reset();

        // Defeat, victory and the boss, once per step after the physics. False when the match
        // ended in this step: the outcome is set and its sound plays.
        bool Update();
        bool HasEnded() const { return m_outcome != MatchOutcome::Running; }
        MatchOutcome GetOutcome() const { return m_outcome; }
        // The last wave is out and every portal is empty (never in endless mode).
        bool IsFinalWave() const;
        bool IsBossSpawned() const { return m_bossSpawned; }
        // The boss bar shows from the boss's arrival while few ships are left in the final wave.
        bool ShowsBossBar() const;
        int GetWinCondition() const { return m_winCondition; }

    private:
        // A saved match sets the bookkeeping back as it was.
        friend class Match;

        void End(MatchOutcome outcome, uint32_t sound);
        void SpawnBoss();
        float BossMaxHealth(float defaultHealth) const;
        // Ships the portals have yet to release in this wave.
        int ShipsToRelease() const;

        MatchContext m_context;
        int m_winCondition = MatchLength::TwoWaves;
        bool m_bossSpawned = false;
        MatchOutcome m_outcome = MatchOutcome::Running;
    };
}
