#pragma once

#include "CameraController.h"

#include "Zorvigil/Hud/FirstMatchHints.h"
#include "Zorvigil/Hud/HudView.h"
#include "Zorvigil/Hud/InGameMenu.h"
#include "Zorvigil/Hud/MatchBanners.h"
#include "Zorvigil/Hud/Minimap.h"
#include "Zorvigil/Hud/SpeedControl.h"
#include "Zorvigil/Hud/UpgradeMenu.h"
#include "Zorvigil/Scene/SceneDrawer.h"
#include "Zorvigil/Scene/SignalPalette.h"

#include "Zorvigil/Entities/GridCell.h"
#include "Zorvigil/Controls/Controls.h"
#include "Zorvigil/Layers/Layer.h"
#include "Zorvigil/Layers/SavedMatchOffer.h"
#include "Zorvigil/Match/Match.h"
#include "Zorvigil/Match/SavedMatch.h"
#include "Zorvigil/Match/StepPacer.h"

#include <chrono>
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

struct ImDrawList;

namespace Zorva
{
    class Application;
    class ReplayStore;
    class UserProfile;
    struct LayerState;
    struct Resources;

    // The match on screen: turns input into the match's commands, runs its steps at the
    // chosen speed, moves the camera, has the scene drawn between the last two steps
    // (SceneDrawer) with the heads-up windows (Hud/) over it, and asks for the end layer when
    // the match's outcome changes. The match itself (Match) knows nothing of this layer.
    //
    // Files: GameLayer.cpp (life cycle, frame flow, the order of the windows), GameLayerInput.cpp
    // (picking, input mode, gamepad cursor, clicks that place and select), GameLayerVisuals.cpp
    // (the frame handed to the scene drawer, the grid, range rings and placement preview).
    class GameLayer : public Layer, public SavedMatchOffer
    {
    public:
        GameLayer(Application* pApplication, LayerState* pLayerState, Resources* pResources);

        // Starts a match, unless the layer comes back from the pause menu (the match resumes).
        void Enter(const LayerSwitch& change) override;
        // Ends the match and hands its results over, unless the layer leaves for the pause menu
        // (a paused match keeps its whole state until it resumes or is abandoned).
        void Leave(LayerSwitch& change) override;
        // The application ends during the match: it is kept to be continued, then reset, which
        // stops its sounds.
        void Close() override;
        // The pause menu's "Quit": the match is kept to be continued (an endless one also as a
        // replay, it has no other end), then reset.
        void LeaveToMenu();
        // Starts a match with the settings' waves to survive (MatchLength::Endless = endless),
        // portal places and seed.
        void StartMatch(const MatchSettings& settings);
        // Hands over the match results (and writes the journal when asked to), then resets the layer.
        MatchResults EndMatch();
        // Where each ended match's journal is written; empty for nowhere.
        void SetJournalPath(const std::string& path) { m_journalPath = path; }
        // Where each ended match is kept as a replay (won, lost, or an endless match left); null
        // for nowhere.
        void SetReplayStore(ReplayStore* pReplays) { m_pReplays = pReplays; }
        // The replays folder's name for the match that ended last; empty when it was not kept.
        const std::string& GetLastReplay() const { return m_lastReplay; }
        // While a replay is watched the layer shows the match and takes no commands: the
        // heads-up display shows its figures only, clicks and keys change nothing, and the pause
        // key and the match's end are left to the viewer.
        void SetViewing(bool viewing);
        bool IsViewing() const { return m_viewing; }
        // The heads-up windows keep right of this x (a panel the viewer shows on the left).
        void SetHudLeft(float left);
        // The player's colour-vision palette and first-match hints come from the profile; with
        // none, the default palette and no hints.
        void SetUserProfile(UserProfile* pProfile) { m_pProfile = pProfile; }
        const SignalPalette& GetPalette() const;
        const FirstMatchHints& GetHints() const { return m_hints; }
        // Where the running match is kept to be continued (GameLayerContinue.cpp); empty for nowhere.
        void SetSavedMatchPath(const std::string& path) { m_keeper.SetPath(path); }
        bool FindSavedMatch(SavedMatchSummary& out) override;
        bool BeginContinue() override;
        Progress ContinueFor(double milliseconds, float& fraction) override;
        // Begins and finishes it in one go (tests, benchmarks).
        bool ContinueSavedMatch();
        const MatchKeeper& GetKeeper() const { return m_keeper; }
        MatchKeeper& GetKeeper() { return m_keeper; }
        // Back to the state of a freshly constructed layer; stops the match's sounds.
        void Reset();
        // One frame of frameTime seconds: the frame's input and camera, then as many steps as
        // the accumulated time (times the speed) holds, at most the pacer's StepCap().
        void Update(float frameTime) override;
        // The once-per-frame part of Update alone: picking, pause key, input mode, camera.
        void UpdateFrame(float frameTime);
        // One step of the match, its events handed to the drawer; asks for the end layer when
        // the match ends in it. False once the match has ended.
        bool Step();
        // For a driver that steps the match itself (the replay viewer): each step's events go to
        // the drawer, and after the frame's steps, how far into the next one the scene is drawn.
        void AfterStep() { m_drawer.AfterStep(m_world.events); }
        void SetStepFraction(float fraction) { m_stepFraction = fraction; }
        // The scene as the last frame's time leaves it between the last two steps, and the
        // heads-up windows; dt moves what is only seen (0 holds it).
        void Render(float dt) override;
        // The match as it stands, drawn without running anything (behind the pause menu).
        void RenderFrozen();
        void RenderBackdrop(float) override { RenderFrozen(); }
        // Marks the tower standing on cell, and its range, over whatever lies on the frozen
        // match (the pause menu's veil); nothing when no tower stands there.
        void DrawTowerHighlight(GridCell cell);

        Match& GetMatch() { return m_match; }
        const Match& GetMatch() const { return m_match; }
        StepPacer& GetPacer() { return m_pacer; }
        const MatchVisuals& GetVisuals() const { return m_drawer.GetVisuals(); }
        // The player's camera (the drawer shakes its own copy).
        Camera& GetCamera() { return m_camera; }
        const Camera& GetCamera() const { return m_camera; }
        bool IsGamepadMode() const { return m_gamepadMode; }
        void SetGamepadMode(bool on) { m_gamepadMode = on; }
        bool IsDebugShown() const { return m_showDebugInfo; }
        GridCell GetHoveredCell() const { return m_hoveredCell; }
        void SetHoveredCell(GridCell cell) { m_hoveredCell = cell; }
        // A build of kind on the hovered cell, placing on while Shift (the right shoulder with a
        // gamepad) is held: what a click or the gamepad's buy button asks.
        PlayerCommand PlaceCommand(int kind) const
        {
            return PlayerCommand{PlayerCommand::Type::Place, kind, m_hoveredCell, KeepPlacingHeld()};
        }
        // Buildable test of the hovered cell, as the placement preview ran it last.
        bool IsPlacementBlocked() const { return m_placementBlocked; }
        // The player's bindings, read every frame; the defaults until set.
        void SetControls(const Controls* pControls) { m_pControls = pControls; }
        const Controls& GetControls() const { return *m_pControls; }
        bool IsHelpShown() const { return m_showHelp; }

    private:
        void Submit(const PlayerCommand& command) { Sink().Submit(command); }
        // Where the player's commands go: the match, or nowhere while a replay is watched.
        CommandSink& Sink();
        void KeepReplay();
        // The frame as the drawer gets it: the camera, how far between the steps, the tint.
        SceneFrame Frame(float frameTime) const;
        // The first-match hints: bookkeeping, the window, and saving what was seen.
        void UpdateHints(float dt);
        // The end layer the outcome asks for, once.
        void FollowOutcome();

        // [SECTION] Input (GameLayerInput.cpp)
        void UpdatePicking();
        void UpdateInputMode();
        // A click makes the player a mouse player, a bound key of the shop a keys player: the
        // hints speak of what the player uses, and placing by keys starts mid-view.
        void UpdateInputHabit();
        // Placing that starts by keys or the pad puts the cursor on the free cell nearest the
        // view's centre, not under a mouse pointer that rests anywhere (or off the window).
        void StartPlacingCursor();
        GridCell FreeCellNearestViewCentre();
        void UpdateGamepadCursor();
        // Mouse confirmation and cancelling of a placement; called at the start of the
        // heads-up display.
        void UpdatePlacementInput();
        // Click selection of a tower and the rules that close the upgrade menu; called at the
        // start of the upgrade menu. True while the menu is to be drawn.
        bool UpdateSelection();
        // Right shoulder with a gamepad, Shift with the mouse.
        bool KeepPlacingHeld() const;
        // Alt toggles the debug section; while placing, the gamepad cursor and the click that
        // places. Runs just before the in-game menu draws.
        void UpdateHudInput();
        // The bound keys and buttons: each submits what the matching button or click submits.
        void UpdateHotkeys();
        // While placing, the camera's keys step the cursor a cell per press (repeating when held).
        void UpdateKeyboardCursor();
        void SelectNextTower();
        // F1's overlay: every action with its key and button, and the keys that are fixed.
        void DrawHelp();
        HudView View()
        {
            return HudView{m_match, m_hoveredCell, KeepPlacingHeld(), m_drawer.GetCamera(), m_gamepadMode,
                           m_showDebugInfo};
        }

        // [SECTION] Picture (GameLayerVisuals.cpp)
        // The build grid and the range rings, over the scene.
        void DrawSceneMarks();
        // The ship the selected tower shoots now, under its target priority.
        void DrawSelectedTowerTarget(ImDrawList* pOverlay, glm::vec2 display);
        // The buildable test of the hovered cell while placing; a tower standing there is
        // tinted instead of a preview drawn.
        void CheckPlacement();
        // The tower being placed on the hovered cell: white where it can stand, red where a
        // core or a portal blocks it.
        void DrawPlacementPreview();
        void SubmitPreview(const glm::vec3& position, const glm::vec4& color);

        Resources* m_pResources;
        Application* m_pApplication;
        Match m_match;
        StepPacer m_pacer;
        // The match's world and shop, read every frame.
        GameWorld& m_world;
        const TowerShop& m_shop;
        Camera m_camera;
        CameraController m_cameraController;
        SceneDrawer m_drawer;
        // How far between the last two steps the scene is drawn, as the last frame left it.
        float m_stepFraction = 1.0f;
        bool m_gamepadMode = false;
        bool m_showDebugInfo = false;
        GridCell m_hoveredCell{9, 5};
        bool m_placementBlocked = false;
        bool m_altLatch = false;
        bool m_stickXLatch = false;
        bool m_stickYLatch = false;
        // The cursor was last moved by keys: picking waits until the mouse moves.
        bool m_keyCursor = false;
        bool m_keysPlayer = false;
        bool m_wasPlacing = false;
        // The frame that entered the layer: its navigation inputs were read with the menus'
        // keyboard navigation on, so a key still held from a menu (Enter, Escape) shows there
        // as a gamepad input. They neither wake gamepad mode nor cancel a placement.
        bool m_keyboardNavFrame = false;
        bool m_showHelp = false;
        const Controls* m_pControls;
        InGameMenu m_inGameMenu;
        SpeedControl m_speedControl;
        UpgradeMenu m_upgradeMenu;
        Minimap m_minimap;
        NextWaveLine m_waveLine;
        BossBar m_bossBar;
        FirstMatchHints m_hints;
        UserProfile* m_pProfile = nullptr;
        std::string m_journalPath;
        ReplayStore* m_pReplays = nullptr;
        std::string m_lastReplay;
        bool m_viewing = false;
        float m_hudLeft = 0.0f;
        MatchKeeper m_keeper;
        // The kept match being restored by "Continue", a slice each frame.
        SavedMatch m_continuing;
        SavedMatchRestore m_restore;
        std::chrono::steady_clock::time_point m_continueStart;
    };
}
