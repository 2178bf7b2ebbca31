#include "Tower.h"

#include "TowerKinds.h"

namespace Zorva
{
    namespace
    {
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
        targetPriority = TargetPriority::Nearest;
        // A new tower waits one full interval before its first shot.
        stats[0].cooldown = stats[0].fireInterval;
    }

    void Tower::SetStats()
    {
        const TowerKindInfo* pInfo = FindTowerKind(kind);
        if (pInfo == nullptr)
            return;

        for (int i = 0; i < 3; ++i)
        {
            stats[i].fireInterval = pInfo->levels[i].fireInterval;
            stats[i].range = pInfo->levels[i].range;
            stats[i].damage = pInfo->levels[i].damage;
        }
        upgradeCostLevel2 = pInfo->upgradeCostLevel2;
        upgradeCostLevel3 = pInfo->upgradeCostLevel3;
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
