#pragma once

#include "PlayerCommand.h"

#include "Zorvigil/Entities/GridCell.h"
#include "Zorvigil/Entities/Tower.h"
#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/Entities/TowerKinds.h"
#include "Zorvigil/Systems/MatchContext.h"
#include "Zorvigil/Entities/GameWorld.h"

#include <cstdint>

namespace Zorva
{
    // Buying, placing, upgrading and selling towers, and the one selected for the upgrade menu.
    // Only the match's commands change it (each checks coins, the cell and the tower), so a
    // journal of commands replays every purchase; everyone else reads.
    class TowerShop
    {
    public:
        explicit TowerShop(const MatchContext& context);

        // Price of the next tower of a kind; 0 for an unknown kind.
        float GetTowerPrice(int kind) const;
        int GetPlacingKind() const { return m_placingKind; }
        bool IsPlacing() const { return m_placingKind != 0; }

        bool HasSelection() const { return m_selectedTowerCell != GridCell{0, 0}; }
        // (0, 0): no tower selected (the core's cell never holds one).
        GridCell GetSelectedTowerCell() const { return m_selectedTowerCell; }
        // The selected tower as the upgrade menu shows it.
        const Tower& GetSelectedTower() const { return m_selectedTower; }
        // Price of the selected tower's next level; 0 when none is selected or it is at level 3.
        float GetUpgradePrice() const;

    private:
        friend class Match;

        // Applies one player command (all of them concern towers), in the step numbered step.
        void Apply(const PlayerCommand& command, int64_t step);
        // Leaves placement mode and clears the selection.
        void Reset();

        // Takes the kind's current price and doubles it.
        void PayForTower(int kind);
        // Builds a tower of kind on cell and pays for it; the command has checked coins and
        // the cell. Placement goes on when keepPlacing and the next one is affordable.
        void PlaceTower(int kind, GridCell cell, bool keepPlacing, int64_t step);
        // Selects the tower on cell, if there is one and it is not selected already.
        bool SelectTowerAt(GridCell cell);
        void Deselect();
        // Upgrade and sale of the selected tower; false when not possible (nothing selected,
        // max level, not enough coins).
        bool UpgradeSelectedTower();
        bool SellSelectedTower();
        // Upgrade or sale of the tower on cell, selected or not.
        void UpgradeTowerAt(GridCell cell);
        void SellTowerAt(GridCell cell);
        // Which ship the tower on cell shoots; nothing without a tower there.
        void SetTargetPriorityAt(GridCell cell, int priority);

        MatchContext m_context;
        int m_placingKind = 0;
        GridCell m_selectedTowerCell;
        Tower m_selectedTower;
    };
}
