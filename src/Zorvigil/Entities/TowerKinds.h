#pragma once

// Every figure of a tower kind, per level, in one table: the shop, the towers, the range rings
// and the heads-up display all read it, so a change here is a change everywhere.

#include "GameWorld.h"
#include "Tower.h"

#include "Resources.h"

#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Zorva
{
    struct TowerLevel
    {
        float fireInterval; // seconds between two shots
        float range;
        float damage;
    };

    struct TowerKindInfo
    {
        const char* name; // "Archer": "Archer Tower (Level 2)", "Cancel Archer Tower"
        const char* journalWord; // in journal lines: "0 place archer 8 1"
        const char* buyLabel;
        // Each purchase doubles the kind's price and each sale halves it again, so the price
        // lives in the world (it is part of the match state); it starts at StartPrice.
        float GameWorldValues::*price;
        uint32_t Resources::*gunModel;
        TowerLevel levels[3];
        float upgradeCostLevel2;
        float upgradeCostLevel3;
        // Its bullets: a unit cube stretched along the flight.
        glm::vec4 bulletColour;
        glm::vec3 bulletScale;
    };

    // Indexed by TowerKind; TowerKind::None is no kind (nothing sold, no figures).
    constexpr TowerKindInfo TowerKinds[] = {
        {"", "", "", nullptr, nullptr, {}, 0.0f, 0.0f, glm::vec4(1.0f), glm::vec3(1.0f)},
        {"Archer", "archer", "Buy Archer Tower", &GameWorldValues::archerPrice, &Resources::turretGun1Model,
         {{0.2f, 500.0f, 20.0f}, {0.18f, 700.0f, 30.0f}, {0.15f, 800.0f, 50.0f}}, 200.0f, 600.0f,
         glm::vec4(0.0f, 1.0f, 0.0f, 1.0f), glm::vec3(1.0f, 1.0f, 10.0f)},
        {"Canon", "canon", "Buy Canon Tower", &GameWorldValues::canonPrice, &Resources::turretGun2Model,
         {{0.5f, 300.0f, 50.0f}, {0.4f, 400.0f, 70.0f}, {0.28f, 500.0f, 90.0f}}, 300.0f, 800.0f,
         glm::vec4(1.0f, 1.0f, 0.0f, 1.0f), glm::vec3(3.0f, 3.0f, 5.0f)},
    };
    constexpr int TowerKindCount = sizeof(TowerKinds) / sizeof(TowerKinds[0]);

    // The kind's row; null for TowerKind::None and any kind not in the table.
    constexpr const TowerKindInfo* FindTowerKind(int kind)
    {
        if (kind <= TowerKind::None || kind >= TowerKindCount)
            return nullptr;
        return &TowerKinds[kind];
    }

    // The kind's row, or the archer's for a kind not in the table: what the placement preview
    // and the heads-up display show when asked about no kind in particular.
    constexpr const TowerKindInfo& TowerKindOrArcher(int kind)
    {
        const TowerKindInfo* pInfo = FindTowerKind(kind);
        return pInfo ? *pInfo : TowerKinds[TowerKind::Archer];
    }
}
