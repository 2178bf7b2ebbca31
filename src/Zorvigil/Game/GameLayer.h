#pragma once

#include "CameraController.h"
#include "GameWorld.h"
#include "GridCell.h"
#include "MatchFlow.h"
#include "MatchVisuals.h"
#include "PlayerCommand.h"
#include "Systems/AsteroidSystem.h"
#include "Systems/BulletSystem.h"
#include "Systems/PortalController.h"
#include "Systems/ShipSystem.h"
#include "Systems/TowerSystem.h"
#include "TowerShop.h"
#include "Zorvigil/Layer.h"

#include <cstdint>
#include <vector>

namespace Zorva
{
    class Application;
    struct LayerState;
    struct Resources;

    // Plays one match: owns the world, the camera controller, the five entity systems, the match
    // flow (victory, defeat, boss, speed, steps per frame) and the tower shop, and runs a frame.
    //
    // Input, picking, the camera and the user interface run once per rendered frame; the user
    // interface only submits player commands, which the next fixed step applies to the shop.
    //
    // Files: GameLayer.cpp (life cycle, frame flow, steps, commands), GameLayerInput.cpp
    // (picking, input mode, gamepad cursor, clicks that place and select), GameLayerHud.cpp
    // (heads-up windows, speed control, boss bar), GameLayerUpgradeMenu.cpp,
    // GameLayerMinimap.cpp and GameLayerVisuals.cpp (stars, grid, glows, range rings, effects,
    // the next-wave line).
    class GameLayer : public Layer
    {
    public:
        GameLayer(Application* pApplication, LayerState* pLayerState, Resources* pResources);

        // Starts a match, unless the layer comes back from the pause menu (the match resumes).
        void Enter(const LayerSwitch& change) override;
        // Ends the match and hands its results over, unless the layer leaves for the pause menu
        // (a paused match keeps its whole state until it resumes or is abandoned).
        void Leave(LayerSwitch& change) override;
        // The application ends during the match: it is reset, which stops its sounds.
        void Close() override { Reset(); }
        // Starts a match with the settings' waves to survive (EndlessMode = endless), portal
        // places and seed.
        void StartMatch(const MatchSettings& settings);
        // Hands over the match results, then resets the layer.
        MatchResults EndMatch();
        // Back to the state of a freshly constructed layer; stops the match's sounds.
        void Reset();
        // Destroys the records removed during the previous step; the step calls it first.
        void FlushRemoved();
        // One rendered frame of frameTime seconds: the frame's input and camera, then as many
        // steps as the accumulated time (times the speed) holds, at most the flow's StepCap().
        void Update(float frameTime) override;
        // The once-per-frame part of Update alone: picking, pause key, input mode, camera.
        void UpdateFrame(float frameTime);
        // Advances the match by one step: the player's commands, the pools' flush, the physics
        // step, defeat, victory and the boss, then the systems. False, doing nothing, once
        // the match has asked for its end layer. Tools pass other step lengths; the game
        // always steps FixedStep.
        bool Step(float dt = FixedStep);
        void Render(float dt) override;
        // The match as it stands, drawn without running anything (behind the pause menu).
        void RenderFrozen();
        void RenderBackdrop(float) override { RenderFrozen(); }

        static constexpr int EndlessMode = MatchFlow::EndlessMode;
        static constexpr float FixedStep = MatchFlow::FixedStep;

        // [SECTION] Player commands

        // Queues a command for the next step, which checks coins, the cell and the tower itself.
        void Submit(const PlayerCommand& command) { m_commands.push_back({m_flow.GetStepCount(), command}); }
        // Queues a command for the step numbered step (0 is the first; GetStepCount() the
        // next): a seed and a list of these replay a match.
        void Schedule(int64_t step, const PlayerCommand& command) { m_commands.push_back({step, command}); }
        bool HasPendingCommands() const { return !m_commands.empty(); }
        // The step applies the commands due first; tools setting a match up between steps may
        // apply them at once, which is the same as at the start of the next step.
        void ApplyCommands();

        // [SECTION] The parts, and shortcuts to them for tests and tools

        MatchFlow& GetFlow() { return m_flow; }
        TowerShop& GetShop() { return m_shop; }
        GameWorld& GetWorld() { return m_world; }
        const MatchVisuals& GetVisuals() const { return m_visuals; }
        GridCell GetHoveredCell() const { return m_hoveredCell; }
        void SetHoveredCell(GridCell cell) { m_hoveredCell = cell; }

        void SetSpeed(int speed) { m_flow.SetSpeed(speed); }
        int GetSpeed() const { return m_flow.GetSpeed(); }
        void CycleSpeed() { m_flow.CycleSpeed(); }
        float GetReachedSpeed() const { return m_flow.GetReachedSpeed(); }
        int64_t GetStepCount() const { return m_flow.GetStepCount(); }
        void SetStepLimit(int64_t step) { m_flow.SetStepLimit(step); }
        int GetWinCondition() const { return m_flow.GetWinCondition(); }
        bool IsBossSpawned() const { return m_flow.IsBossSpawned(); }

        // Builds a tower of kind on the hovered cell, going on while Shift (the right shoulder
        // with a gamepad) is held; checks neither coins nor the cell.
        void PlaceTower(int kind);
        void PlaceCurrentTower() { PlaceTower(m_shop.GetPlacingKind()); }
        void PayForTower(int kind) { m_shop.PayForTower(kind); }
        void SetPlacingKind(int kind) { m_shop.SetPlacingKind(kind); }
        int GetPlacingKind() const { return m_shop.GetPlacingKind(); }
        bool IsPlacementBlocked() const { return m_shop.IsPlacementBlocked(); }
        bool SelectTowerAt(GridCell cell) { return m_shop.SelectTowerAt(cell); }
        void Deselect() { m_shop.Deselect(); }
        GridCell GetSelectedTowerCell() const { return m_shop.GetSelectedTowerCell(); }
        const Tower& GetSelectedTower() const { return m_shop.GetSelectedTower(); }
        float GetUpgradePrice() const { return m_shop.GetUpgradePrice(); }
        bool UpgradeSelectedTower() { return m_shop.UpgradeSelectedTower(); }
        bool SellSelectedTower() { return m_shop.SellSelectedTower(); }

    private:
        // [SECTION] Flow (GameLayer.cpp)
        void CreatePortals(int portalLocations);
        void DrawCore();
        void StopSounds();

        // [SECTION] Input (GameLayerInput.cpp)
        void UpdatePicking();
        void UpdateInputMode();
        void UpdateGamepadCursor();
        // Mouse confirmation and cancelling of a placement; called at the start of the
        // heads-up display.
        void UpdatePlacementInput();
        // Click selection of a tower and the rules that close the upgrade menu; called at the
        // start of the upgrade menu. True while the menu is to be drawn.
        bool UpdateSelection();
        // Right shoulder with a gamepad, Shift with the mouse.
        bool KeepPlacingHeld() const;
        // The speed key, once per press.
        void UpdateSpeedKey();

        // [SECTION] Picture (GameLayerVisuals.cpp)
        void DrawSceneMarks(float dt);
        void DrawWaveLine();
        // The backdrop stars and the glows under the portals and the core, live or frozen.
        void DrawStarsAndGlows(const SceneCanvas& canvas);

        // [SECTION] User interface (GameLayerHud.cpp, GameLayerUpgradeMenu.cpp, GameLayerMinimap.cpp)
        void DrawUpgradeMenu(float dt);
        void DrawHud(float dt);
        void DrawMinimap(float dt);
        void DrawBossHealth(const Ship& boss);
        void DrawBuyRow(int kind);
        void DrawTowerTooltip();
        void DrawDebugSection(float dt);
        void DrawSpeedControl();

        LayerState* m_pLayerState;
        Resources* m_pResources;
        Application* m_pApplication;
        GameWorld m_world;
        // Shared by the systems, the flow and the shop below.
        MatchContext m_context;
        CameraController m_cameraController;
        PortalController m_portalController;
        ShipSystem m_shipSystem;
        TowerSystem m_towerSystem;
        BulletSystem m_bulletSystem;
        AsteroidSystem m_asteroidSystem;
        MatchFlow m_flow;
        TowerShop m_shop;
        struct QueuedCommand
        {
            int64_t step;
            PlayerCommand command;
        };
        std::vector<QueuedCommand> m_commands; // in the order submitted
        GridCell m_hoveredCell{9, 5};
        bool m_altLatch = false;
        bool m_stickXLatch = false;
        bool m_stickYLatch = false;
        bool m_speedKeyLatch = false;
        int m_fpsFrames = 0;
        float m_fpsTimer = 0.0f;
        float m_fps = 0.0f;
        MatchVisuals m_visuals;
    };
}
