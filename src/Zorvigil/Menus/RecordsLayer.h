#pragma once

#include "Zorvigil/Layers/Layer.h"

#include <string>
#include <vector>

namespace Zorva
{
    class ReplayStore;
    class UserProfile;

    // The records: one row per daily challenge played (newest first), then one per match length
    // and set of portal places, each with its best result, the date it was reached on and
    // "Watch" for its replay (greyed when the replay is not there). Read on entering.
    class RecordsLayer : public Layer
    {
    public:
        struct Row
        {
            std::string match;  // "Daily challenge 2026-12-14", "20 waves, P1 P4 P5 P8"
            std::string result; // "Won: 18 lives left, 12:05", "Lost at wave 7", "Reached wave 12"
            std::string date;
            std::string replayPath; // empty when the record has no replay
        };

        RecordsLayer(LayerState* pLayerState, ReplayStore* pStore);
        void SetUserProfile(UserProfile* pProfile) { m_pProfile = pProfile; }

        void Enter(const LayerSwitch& change) override;
        // Hands the replay chosen to the viewer.
        void Leave(LayerSwitch& change) override;
        // Escape or the gamepad's B goes back to the main menu.
        void Update(float dt) override;
        void Render(float dt) override;

        // Reads the records and looks for their replays.
        void Refresh();
        const std::vector<Row>& GetRows() const { return m_rows; }
        // Opens the row's replay in the viewer; false when it has none.
        bool Watch(size_t row);

    private:
        ReplayStore* m_pStore;
        UserProfile* m_pProfile = nullptr;
        std::vector<Row> m_rows;
        std::string m_chosen;
    };
}
