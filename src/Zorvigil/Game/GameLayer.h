#pragma once

#include "CameraController.h"
#include "GameWorld.h"
#include "GridCell.h"
#include "PlayerCommand.h"
#include "MatchVisuals.h"
#include "Systems/AsteroidSystem.h"
#include "Systems/BulletSystem.h"
#include "Systems/PortalController.h"
#include "Systems/ShipSystem.h"
#include "Systems/TowerSystem.h"
#include "Zorvigil/Layer.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace Zorva
{
    class Application;
    struct LayerState;
    struct Resources;

    // Plays one match: owns the world, the camera controller and the five entity systems,
    // decides victory and defeat, spawns the final wave's boss and hands the results over.
    //
    // The match advances in fixed steps of FixedStep seconds, taken from an accumulator of
    // real frame time, so frame rate never changes how a match plays. Input, picking, the
    // camera and the user interface run once per rendered frame; the user interface only
    // submits player commands, which the next step applies.
    //
    // The code is split by concern, a file each: GameLayer.cpp (life cycle, frame flow, steps,
    // boss, scene), GameLayerTowers.cpp (placement, purchase, selection, upgrade, sale),
    // GameLayerInput.cpp (picking, input mode, gamepad cursor), GameLayerHud.cpp (heads-up
    // windows, speed control, boss bar), GameLayerUpgradeMenu.cpp, GameLayerMinimap.cpp and
    // GameLayerVisuals.cpp (stars, grid, glows, range rings, effects, the next-wave line).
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
        // steps as the accumulated time (times the speed) holds, at most StepCap() of them.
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

        static constexpr int EndlessMode = 21;
        static constexpr float FixedStep = 1.0f / 60.0f;
        // Steps one frame may run at x1; longer frames are clamped to this many steps, so a
        // machine below 60 / MaxStepsPerFrame frames per second plays in slow motion.
        static constexpr int MaxStepsPerFrame = 5;

        // [SECTION] Player commands and speed

        // Queues a command for the next step, which checks coins, the cell and the tower itself.
        void Submit(const PlayerCommand& command) { m_commands.push_back({m_stepCount, command}); }
        // Queues a command for the step numbered step (0 is the first; GetStepCount() the
        // next): a seed and a list of these replay a match.
        void Schedule(int64_t step, const PlayerCommand& command) { m_commands.push_back({step, command}); }
        bool HasPendingCommands() const { return !m_commands.empty(); }
        // The step applies the commands due first; tools setting a match up between steps may
        // apply them at once, which is the same as at the start of the next step.
        void ApplyCommands();
        // Fast-forward: 1, 2, 3 or 10 steps per FixedStep of real time; other values are ignored.
        void SetSpeed(int speed);
        int GetSpeed() const { return m_speed; }
        // The next speed of the cycle x1 -> x2 -> x3 -> x10 -> x1.
        void CycleSpeed();
        // Steps one frame may run at the current speed.
        int StepCap() const { return MaxStepsPerFrame * m_speed; }
        // Match time per real time over the last half second or so: below the speed when the
        // machine cannot keep up.
        float GetReachedSpeed() const { return m_reachedSpeed; }
        int64_t GetStepCount() const { return m_stepCount; }
        // Tools stop a match at an exact step: Update runs no step past it (-1: no limit).
        void SetStepLimit(int64_t step) { m_stepLimit = step; }

        // [SECTION] Towers (GameLayerTowers.cpp)

        // Builds a tower of kind on the hovered cell and pays for it. Checks neither coins nor
        // the cell: the callers only get here with an affordable kind on a free cell. Placement
        // goes on while Shift (the right shoulder with a gamepad) is held.
        void PlaceTower(int kind);
        // The same on any cell, going on when keepPlacing and the next one is affordable.
        void PlaceTower(int kind, GridCell cell, bool keepPlacing);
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
        // Defeat, victory and the boss; false when the match ended in this step.
        bool UpdateMatchFlow();
        void UpdateBoss();
        void MeasureSpeed(float frameTime, int steps);
        void SpawnBoss();
        float BossMaxHealth(float defaultHealth) const;
        void DrawCore();
        void StopSounds();

        // [SECTION] Commands (GameLayerTowers.cpp)
        void Apply(const PlayerCommand& command);
        // Upgrade or sale of the tower on cell, selected or not.
        void UpgradeTowerAt(GridCell cell);
        void SellTowerAt(GridCell cell);
        // Right shoulder with a gamepad, Shift with the mouse.
        bool KeepPlacingHeld() const;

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
        // The speed key, once per press.
        void UpdateSpeedKey();

        LayerState* m_pLayerState;
        Resources* m_pResources;
        Application* m_pApplication;
        GameWorld m_world;
        // Shared by the five systems below.
        MatchContext m_context;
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
        struct QueuedCommand
        {
            int64_t step;
            PlayerCommand command;
        };
        std::vector<QueuedCommand> m_commands; // in the order submitted
        bool m_ended = false;    // the match asked for its end layer
        double m_accumulator = 0.0; // real seconds times speed not yet stepped
        int64_t m_stepCount = 0;
        int64_t m_stepLimit = -1;
        int m_speed = 1;
        float m_reachedSpeed = 1.0f;
        float m_speedWindowTime = 0.0f;
        int m_speedWindowSteps = 0;
        bool m_speedKeyLatch = false;
        MatchVisuals m_visuals;
    };
}
