#pragma once

#include "Entity.h"

#include "GridCell.h"
#include "TargetPriority.h"

#include <glm/vec4.hpp>

namespace Zorva
{
    // Each kind's figures (price, levels, model, labels) are in TowerKinds.h.
    struct TowerKind
    {
        enum : int
        {
            None = 0,
            Archer = 1,
            Canon = 2,
        };
    };

    struct TowerStats
    {
        float fireInterval = 0.0f; // seconds between two shots
        float cooldown = 0.0f;     // runs down only while a target is in range
        float range = 100.0f;
        float damage = 0.0f;
    };

    // A tower has no body: ships never collide with it.
    struct Tower : Entity
    {
        void Init(GridCell cell, int kind, int meshId);
        // Fills the three stat records and the upgrade costs from kind.
        void SetStats();
        // One level up; the caller has already taken the price.
        void Upgrade();

        int meshId = 0;
        GridCell gridCell;
        int kind = TowerKind::None;
        TowerStats stats[3];                     // [0] in force, [1] level 2, [2] level 3
        glm::vec3 aim{0.0f};
        int level = 1;
        float upgradeCostLevel2 = 0.0f;
        float upgradeCostLevel3 = 0.0f;
        bool selected = false;
        int statistics = -1; // its line in the match's tower statistics
        int targetPriority = TargetPriority::Nearest; // which ship in range it shoots
    };
}
