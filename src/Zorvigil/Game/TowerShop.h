#pragma once

#include "Entities/Tower.h"
#include "GameWorld.h"
#include "GridCell.h"
#include "HudLayout.h"
#include "PlayerCommand.h"
#include "Systems/MatchContext.h"

#include "Zorvigil/Resources.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace Zorva
{
    // What the shop knows of one tower kind. Each purchase doubles the kind's price and each
    // sale halves it again, so the price lives in the world (it is part of the match state).
    struct TowerShopEntry
    {
        const char* name; // "Archer": "Archer Tower (Level 2)", "Cancel Archer Tower"
        const char* buyLabel;
        float GameWorld::*price;
        uint32_t Resources::*gunModel;
        PlacingInfo levelOne; // shown while a tower of the kind is being placed
    };

    // Indexed by TowerKind; TowerKind::None sells nothing.
    constexpr TowerShopEntry TowerShopTable[] = {
        {"", "", nullptr, nullptr, {}},
        {"Archer", "Buy Archer Tower", &GameWorld::archerPrice, &Resources::turretGun1Model, ArcherInfo},
        {"Canon", "Buy Canon Tower", &GameWorld::canonPrice, &Resources::turretGun2Model, CanonInfo},
    };
    constexpr int TowerKindCount = sizeof(TowerShopTable) / sizeof(TowerShopTable[0]);

    // The kind's entry; null for TowerKind::None and any kind the shop does not sell.
    inline const TowerShopEntry* FindTowerShopEntry(int kind)
    {
        if (kind <= TowerKind::None || kind >= TowerKindCount)
            return nullptr;
        return &TowerShopTable[kind];
    }

    // The kind's entry, or the archer's for a kind the shop does not sell: what the placement
    // preview and the heads-up display show when asked about no kind in particular.
    inline const TowerShopEntry& TowerShopEntryOrArcher(int kind)
    {
        const TowerShopEntry* pEntry = FindTowerShopEntry(kind);
        return pEntry ? *pEntry : TowerShopTable[TowerKind::Archer];
    }

    // Buying, placing, upgrading and selling towers, and the one selected for the upgrade menu.
    // The step applies the player's commands here; each checks coins, the cell and the tower.
    class TowerShop
    {
    public:
        explicit TowerShop(const MatchContext& context);

        // Applies one player command (all of them concern towers).
        void Apply(const PlayerCommand& command);
        // Leaves placement mode and clears the selection.
        void Reset();

        // Price of the next tower of a kind; 0 for an unknown kind.
        float GetTowerPrice(int kind) const;
        // Takes the kind's current price and doubles it.
        void PayForTower(int kind);
        // Builds a tower of kind on cell and pays for it. Checks neither coins nor the cell:
        // the callers only get here with an affordable kind on a free cell. Placement goes on
        // when keepPlacing and the next one is affordable.
        void PlaceTower(int kind, GridCell cell, bool keepPlacing);

        // Placement mode for a kind (the buy buttons); 0 stops placing.
        void SetPlacingKind(int kind) { m_placingKind = kind; }
        int GetPlacingKind() const { return m_placingKind; }
        bool IsPlacing() const { return m_placingKind != 0; }
        // Buildable test of the hovered cell, as the placement preview runs it every frame.
        bool IsPlacementBlocked() const { return m_placementBlocked; }
        // The tower being placed, on cell: white where it can stand, red where it cannot (a
        // tower already there is tinted red instead).
        void DrawPlacementPreview(GridCell cell);

        // Selects the tower on cell, if there is one and it is not selected already.
        bool SelectTowerAt(GridCell cell);
        // Closes the upgrade menu and clears the selection.
        void Deselect();
        bool HasSelection() const { return m_selectedTowerCell != GridCell{0, 0}; }
        // (0, 0): no tower selected (the core's cell never holds one).
        GridCell GetSelectedTowerCell() const { return m_selectedTowerCell; }
        // The selected tower as the upgrade menu shows it.
        const Tower& GetSelectedTower() const { return m_selectedTower; }
        // Where the upgrade menu opens, set as a tower is selected.
        glm::vec2 GetUpgradeMenuPos() const { return m_upgradeMenuPos; }
        // Price of the selected tower's next level; 0 when none is selected or it is at level 3.
        float GetUpgradePrice() const;
        // Upgrade and sale of the selected tower; false when not possible (nothing selected,
        // max level, not enough coins).
        bool UpgradeSelectedTower();
        bool SellSelectedTower();

    private:
        // Upgrade or sale of the tower on cell, selected or not.
        void UpgradeTowerAt(GridCell cell);
        void SellTowerAt(GridCell cell);
        uint32_t GunMesh(int kind) const;
        void SubmitPreview(const glm::vec3& position, const glm::vec4& color);

        MatchContext m_context;
        int m_placingKind = 0;
        bool m_placementBlocked = false;
        GridCell m_selectedTowerCell;
        Tower m_selectedTower;
        glm::vec2 m_upgradeMenuPos{0.0f, 0.0f};
    };
}
