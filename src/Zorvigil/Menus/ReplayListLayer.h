#pragma once

#include "Zorvigil/Layers/Layer.h"
#include "Zorvigil/User/ReplayStore.h"

#include <string>
#include <vector>

namespace Zorva
{
    struct LayerState;

    // The replays: one row per file of the replays folder, newest first, with its date, length,
    // portals, result, wave reached and duration, and Watch, Keep/Unkeep and Delete (asked
    // twice). A file that cannot be played shows the reason instead of its figures. The folder
    // is read on entering and after each change, never every frame.
    class ReplayListLayer : public Layer
    {
    public:
        ReplayListLayer(LayerState* pLayerState, ReplayStore* pStore);

        void Enter(const LayerSwitch& change) override;
        // Hands the replay chosen to be watched to the viewer, or the settings and seed of the
        // one chosen to be played to the match.
        void Leave(LayerSwitch& change) override;
        // Escape goes back to the main menu.
        void Update(float dt) override;
        void Render(float dt) override;

        // Reads the folder again.
        void Refresh();
        const std::vector<ReplaySummary>& GetRows() const { return m_rows; }
        // The row actions, as the buttons run them. False (and the reason shown) when refused.
        bool Watch(size_t row);
        // A new match with the replay's length, portals and seed, from its start.
        bool Play(size_t row);
        bool ToggleKept(size_t row);
        bool Delete(size_t row);
        const std::string& GetStatus() const { return m_status; }

    private:
        void DrawRow(size_t row);

        ReplayStore* m_pStore;
        std::vector<ReplaySummary> m_rows;
        std::string m_chosen;        // the file to watch, handed over on leaving
        MatchSettings m_playSettings; // the match to play, handed over on leaving
        std::string m_confirmDelete; // the file whose Delete was pressed once
        std::string m_status;        // the last action's failure, one line
    };
}
