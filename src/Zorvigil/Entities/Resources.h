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

    enum class AssetKind
    {
        Model,
        Sound,
    };

    // One file of the asset table; the path is relative to the data folder.
    struct AssetFile
    {
        AssetKind kind;
        const char* path;
        uint32_t Resources::*id;
    };

    // Every asset the game needs, in load order: the nine models, then the eight sounds.
    // All of them must load, including the laser that nothing plays.
    inline constexpr AssetFile AssetTable[] = {
        {AssetKind::Model, "/Models/craft_speederB.obj", &Resources::speederBModel},
        {AssetKind::Model, "/Models/craft_cargoA.obj", &Resources::cargoAModel},
        {AssetKind::Model, "/Models/craft_speederA.obj", &Resources::speederAModel},
        {AssetKind::Model, "/Models/turret_base.obj", &Resources::turretBaseModel},
        {AssetKind::Model, "/Models/turret_gun1.obj", &Resources::turretGun1Model},
        {AssetKind::Model, "/Models/turret_gun2.obj", &Resources::turretGun2Model},
        {AssetKind::Model, "/Models/gate_complex.obj", &Resources::gateModel},
        {AssetKind::Model, "/Models/hangar_roundB.obj", &Resources::hangarModel},
        {AssetKind::Model, "/Models/meteor_detailed.obj", &Resources::meteorModel},
        {AssetKind::Sound, "/Audio/nightdrone-endgame.ogg", &Resources::musicSound},
        {AssetKind::Sound, "/Audio/GameOver.ogg", &Resources::gameOverSound},
        {AssetKind::Sound, "/Audio/WinGame.ogg", &Resources::winGameSound},
        {AssetKind::Sound, "/Audio/NextWave.ogg", &Resources::nextWaveSound},
        {AssetKind::Sound, "/Audio/explosionCrunch_000.ogg", &Resources::explosionSound},
        {AssetKind::Sound, "/Audio/TowerBuild.ogg", &Resources::towerBuildSound},
        {AssetKind::Sound, "/Audio/laserSmall_000.ogg", &Resources::laserSound},
        {AssetKind::Sound, "/Audio/TowerUpgrade.ogg", &Resources::towerUpgradeSound},
    };

    // The ids a real start-up gives (the cube is mesh 0, then the models and the sounds each
    // counted from 1 in table order): what a headless match uses without loading anything.
    inline Resources StartupResources()
    {
        Resources resources;
        uint32_t nextModel = 1;
        uint32_t nextSound = 1;
        for (const AssetFile& file : AssetTable)
            resources.*file.id = file.kind == AssetKind::Model ? nextModel++ : nextSound++;
        return resources;
    }
}
