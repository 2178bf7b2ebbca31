#pragma once

#include "CameraController.h"
#include "GameWorld.h"
#include "GridCell.h"
#include "MatchVisuals.h"
#include "Systems/AsteroidSystem.h"
#include "Systems/BulletSystem.h"
#include "Systems/PortalController.h"
#include "Systems/ShipSystem.h"
#include "Systems/TowerSystem.h"

#include <glm/vec2.hpp>

namespace Zorva
{
    class Application;
    struct LayerState;
    struct Resources;

    // Plays one match: owns the world, the camera controller and the five entity systems,
    // decides victory and defeat, spawns the final wave's boss and hands the results over.
    //
    // The code is split by concern: GameLayer.cpp (life cycle, frame flow, boss, scene),
    // GameLayerTowers.cpp (placement, purchase, selection, upgrade, sale),
    // GameLayerInput.cpp (picking, input mode, gamepad cursor), GameLayerUi.cpp (the
    // heads-up windows, the upgrade menu, the boss bar and the minimap) and GameLayerVisuals.cpp
    // (stars, grid, glows, range rings, effects, the next-wave line).
    class GameLayer
    {
    public:
        GameLayer(Application* pApplication, LayerState* pLayerState, Resources* pResources);

        // Starts a match: winCondition is the number of waves to survive (21 = endless),
        // portalLocations a bit mask of the eight portal places.
        void Enter(int winCondition, int portalLocations);
        // Hands over the match results, then resets the layer.
        void Leave(int& MaxWave, float& Coins, float& TotalCoins, int& Towers);
        // Back to the state of a freshly constructed layer; stops the match's sounds.
        void Reset();
        // Destroys the records removed during the previous frame; called before the physics step.
        void FlushRemoved();
        void Update(float dt);
        void Render(float dt);
        // The match as it stands, drawn without running anything (behind the pause menu).
        void RenderFrozen();

        static constexpr int EndlessMode = 21;

        // [SECTION] Towers (GameLayerTowers.cpp)

        // Builds a tower of kind on the hovered cell and pays for it. Checks neither coins nor
        // the cell: the callers only get here with an affordable kind on a free cell.
        void PlaceTower(int kind);
        void PlaceCurrentTower() { PlaceTower(m_placingKind); }
        // Takes the kind's current price and doubles it.
        void PayForTower(int kind);
        // Price of the next tower of a kind; 0 for an unknown kind.
        float GetTowerPrice(int kind) const;
        // Enters placement mode for a kind (the buy buttons); 0 stops placing.
        void SetPlacingKind(int kind) { m_placingKind = kind; }
        int GetPlacingKind() const { return m_placingKind; }
        // Buildable test of the hovered cell, as the placement preview runs it every frame.
        bool IsPlacementBlocked() const { return m_placementBlocked; }

        // Mouse confirmation and cancelling of a placement; called at the start of the
        // heads-up display.
        void UpdatePlacementInput();
        // Click selection of a tower and the rules that close the upgrade menu; called at the
        // start of the upgrade menu. True while the menu is to be drawn.
        bool UpdateSelection();
        // Selects the tower on `cell`, if there is one and it is not selected already.
        bool SelectTowerAt(GridCell cell);
        // Closes the upgrade menu and clears the selection.
        void Deselect();
        // Price of the selected tower's next level; 0 when none is selected or it is at level 3.
        float GetUpgradePrice() const;
        // Upgrade and sale of the selected tower; false when not possible (nothing selected,
        // max level, not enough coins).
        bool UpgradeSelectedTower();
        bool SellSelectedTower();

        // [SECTION] State for the tools around the layer (tests, benchmarks, the menus)

        GameWorld& GetWorld() { return m_world; }
        int GetWinCondition() const { return m_winCondition; }
        bool IsBossSpawned() const { return m_bossSpawned; }
        GridCell GetHoveredCell() const { return m_hoveredCell; }
        void SetHoveredCell(GridCell cell) { m_hoveredCell = cell; }
        GridCell GetSelectedTowerCell() const { return m_selectedTowerCell; }
        const Tower& GetSelectedTower() const { return m_selectedTower; }
        const MatchVisuals& GetVisuals() const { return m_visuals; }

    private:
        // [SECTION] Flow (GameLayer.cpp)
        void CreatePortals(int portalLocations);
        bool IsFinalWave();
        void UpdateBoss();
        void SpawnBoss();
        float BossMaxHealth(float defaultHealth) const;
        void DrawCore();
        void StopSounds();

        // [SECTION] Placement preview (GameLayerTowers.cpp)
        void UpdatePlacementPreview();
        void SubmitPreview(const glm::vec3& position, const glm::vec4& color);
        uint32_t GunMesh(int kind) const;

        // [SECTION] Input (GameLayerInput.cpp)
        void UpdatePicking();
        void UpdateInputMode();
        void UpdateGamepadCursor();

        // [SECTION] Picture (GameLayerVisuals.cpp)
        void DrawSceneMarks(float dt);
        void DrawWaveLine();

        // [SECTION] User interface (GameLayerUi.cpp)
        void DrawUpgradeMenu(float dt);
        void DrawHud(float dt);
        void DrawMinimap(float dt);
        void DrawBossHealth(const Ship& boss);
        void DrawBuyRow(int kind);
        void DrawTowerTooltip();
        void DrawDebugSection(float dt);

        LayerState* m_pLayerState;
        Resources* m_pResources;
        Application* m_pApplication;
        GameWorld m_world;
        CameraController m_cameraController;
        PortalController m_portalController;
        ShipSystem m_shipSystem;
        TowerSystem m_towerSystem;
        BulletSystem m_bulletSystem;
        AsteroidSystem m_asteroidSystem;
        int m_winCondition = 3;
        int m_placingKind = 0;
        bool m_placementBlocked = false;
        bool m_altLatch = false;
        bool m_stickXLatch = false;
        bool m_stickYLatch = false;
        GridCell m_selectedTowerCell;           // (0, 0): no tower selected (the core's cell never holds one)
        Tower m_selectedTower;                  // copy shown by the upgrade menu
        glm::vec2 m_upgradeMenuPos{0.0f, 0.0f};
        GridCell m_hoveredCell{9, 5};
        int m_fpsFrames = 0;
        float m_fpsTimer = 0.0f;
        float m_fps = 0.0f;
        bool m_bossSpawned = false;
        MatchVisuals m_visuals;
    };
}
