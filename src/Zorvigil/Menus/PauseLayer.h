#pragma once

#include "MatchCharts.h"

#include "Zorvigil/Controls/Controls.h"
#include "Zorvigil/Layers/Layer.h"

#include <optional>

namespace Zorva
{
    struct LayerState;

    // Laid over the frozen match behind the pause menu.
    constexpr unsigned int PauseDimColour = 0x88000000; // black, 53 % opaque
    // Under "Quit", and its tooltip: where it leads.
    constexpr const char* QuitTooltip = "Returns to the main menu";

    // Shown instead of the match while it is suspended; the match itself keeps its state.
    class PauseLayer : public Layer
    {
    public:
        // pStatistics: the paused match's figures (not owned), charted on "Statistics"; null
        // offers no charts.
        explicit PauseLayer(LayerState* pLayerState, const MatchStatistics* pStatistics = nullptr);

        // Clears the table's selection: the towers may have changed since the last pause.
        void Enter(const LayerSwitch& change) override;
        // The pause key or button (Escape, Start) and the gamepad's B resume, like "Continue".
        void Update(float dt) override;
        void SetControls(const Controls* pControls) { m_pControls = pControls; }
        void Render(float dt) override;

        // The charts are open (they stay open or closed from one pause to the next).
        bool ShowsCharts() const { return m_showCharts && m_pStatistics != nullptr; }
        // The cell of the tower selected in the open charts' table, to be marked on the map
        // behind; none while nothing standing is selected.
        std::optional<GridCell> HighlightedTower() const;
        MatchChartsState& GetCharts() { return m_charts; }

    private:
        const MatchStatistics* m_pStatistics;
        bool m_showCharts = false;
        MatchChartsState m_charts;
        const Controls* m_pControls = nullptr;
    };
}
