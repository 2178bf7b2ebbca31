#pragma once

#include "Entities/Tower.h"
#include "GameWorld.h"
#include "HudLayout.h"

#include "Zorvigil/Resources.h"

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
    constexpr TowerShopEntry TowerShop[] = {
        {"", "", nullptr, nullptr, {}},
        {"Archer", "Buy Archer Tower", &GameWorld::archerPrice, &Resources::turretGun1Model, ArcherInfo},
        {"Canon", "Buy Canon Tower", &GameWorld::canonPrice, &Resources::turretGun2Model, CanonInfo},
    };
    constexpr int TowerKindCount = sizeof(TowerShop) / sizeof(TowerShop[0]);

    // The kind's entry; null for TowerKind::None and any kind the shop does not sell.
    inline const TowerShopEntry* FindTowerShopEntry(int kind)
    {
        if (kind <= TowerKind::None || kind >= TowerKindCount)
            return nullptr;
        return &TowerShop[kind];
    }
}
