#pragma once

#include "Zorvigil/Layers/Layer.h"
#include "Zorvigil/Entities/MatchLengths.h"

namespace Zorva
{
    struct LayerState;
    class UserProfile;

    // Chooses the length of the match and its active portals before it starts.
    class GameSettingsLayer : public Layer
    {
    public:
        explicit GameSettingsLayer(LayerState* pLayerState);

        // Each entry starts from the last choice (the profile's, when there is one); the first
        // from 3 waves and portal P5 alone.
        void Enter(const LayerSwitch& change) override;
        // Hands the chosen settings to the match about to start, and keeps them in the profile.
        void Leave(LayerSwitch& change) override;
        // Where the last choice is kept between runs; null for this run only.
        void SetUserProfile(UserProfile* pProfile) { m_pProfile = pProfile; }
        void Render(float dt) override;

        // Waves to survive: 3, 5, 10, 20, or 21 for endless.
        int GetWinCondition() const { return m_winCondition; }
        // Bit i set: portal P(i+1) is active.
        int GetPortalLocations() const { return m_portalLocations; }
        // The seed typed in: empty for a new one; set it as the field would be typed.
        const char* GetSeedText() const { return m_seedText; }
        void SetSeedText(const char* text);
        // False while the typed seed is not one (the match cannot start).
        bool SeedIsValid() const;

    private:
        void PortalButton(int portal);

        int m_winCondition = MatchLength::TwoWaves;
        int m_portalLocations = 16;
        UserProfile* m_pProfile = nullptr;
        char m_seedText[16] = {};
    };
}
