#pragma once

#include <cstdint>

namespace Zorva
{
    // Mesh and clip ids of the game's assets, filled once by the screen's Init.
    struct Resources
    {
        uint32_t speederBModel = 0;
        uint32_t cargoAModel = 0;
        uint32_t speederAModel = 0;
        uint32_t turretBaseModel = 0;
        uint32_t turretGun1Model = 0;
        uint32_t turretGun2Model = 0;
        uint32_t gateModel = 0;
        uint32_t hangarModel = 0;
        uint32_t meteorModel = 0;
        uint32_t musicSound = 0;
        uint32_t gameOverSound = 0;
        uint32_t winGameSound = 0;
        uint32_t nextWaveSound = 0;
        uint32_t explosionSound = 0;
        uint32_t towerBuildSound = 0;
        uint32_t laserSound = 0;
        uint32_t towerUpgradeSound = 0;
    };
}
