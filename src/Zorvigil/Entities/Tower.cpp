#include "Tower.h"

namespace Zorva
{
    namespace
    {
        struct LevelRow
        {
            float fireInterval;
            float range;
            float damage;
        };

        struct KindTable
        {
            LevelRow levels[3];
            float upgradeCostLevel2;
            float upgradeCostLevel3;
        };

        const KindTable s_archer = {{{0.2f, 500.0f, 20.0f}, {0.18f, 700.0f, 30.0f}, {0.15f, 800.0f, 50.0f}}, 200.0f, 600.0f};
        const KindTable s_canon = {{{0.5f, 300.0f, 50.0f}, {0.4f, 400.0f, 70.0f}, {0.28f, 500.0f, 90.0f}}, 300.0f, 800.0f};

        // The gun stands at twice its scale above the ground.
        void Rescale(Transform& transform, float scale)
        {
            transform.position.y -= 2.0f * transform.scale.x;
            transform.scale = glm::vec3(scale);
            transform.position.y += 2.0f * transform.scale.x;
        }
    }

    void Tower::Init(GridCell cell, int kind_, int meshId_)
    {
        gridCell = cell;
        transform.scale = glm::vec3(30.0f);
        transform.position = glm::vec3(static_cast<float>(gridCell.x) * 100.0f, transform.scale.x * 2.0f,
                                       static_cast<float>(gridCell.y) * 100.0f);
        kind = kind_;
        meshId = meshId_;
        SetStats();
        // A new tower waits one full interval before its first shot.
        stats[0].cooldown = stats[0].fireInterval;
    }

    void Tower::SetStats()
    {
        const KindTable* pTable = nullptr;
        if (kind == TowerKind::Archer)
            pTable = &s_archer;
        else if (kind == TowerKind::Canon)
            pTable = &s_canon;
        if (pTable == nullptr)
            return;

        for (int i = 0; i < 3; ++i)
        {
            stats[i].fireInterval = pTable->levels[i].fireInterval;
            stats[i].range = pTable->levels[i].range;
            stats[i].damage = pTable->levels[i].damage;
        }
        upgradeCostLevel2 = pTable->upgradeCostLevel2;
        upgradeCostLevel3 = pTable->upgradeCostLevel3;
    }

    void Tower::Upgrade()
    {
        // The whole record is copied, so the cooldown drops to 0 and the tower may fire at once.
        if (level == 1)
        {
            level = 2;
            stats[0] = stats[1];
            Rescale(transform, 40.0f);
        }
        else if (level == 2)
        {
            level = 3;
            stats[0] = stats[2];
            Rescale(transform, 54.0f);
        }
    }
}
