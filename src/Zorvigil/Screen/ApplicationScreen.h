#pragma once

#include "Engine/Screen.h"
#include "Zorvigil/Menus/CreditsLayer.h"
#include "Zorvigil/Game/GameLayer.h"
#include "Zorvigil/Game/ReplayViewerLayer.h"
#include "Zorvigil/Menus/GameSettingsLayer.h"
#include "Zorvigil/Menus/MainMenuLayer.h"
#include "Zorvigil/Menus/OptionsLayer.h"
#include "Zorvigil/Menus/PauseLayer.h"
#include "Zorvigil/Menus/RecordsLayer.h"
#include "Zorvigil/Menus/ReplayListLayer.h"
#include "Zorvigil/Menus/ResultsLayer.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/User/ReplayStore.h"
#include "Zorvigil/User/UserProfile.h"

namespace Zorva
{
    // The game's screen: loads every asset, owns the layers and switches between them when a
    // layer asks for another through the layer state. Only the active layer runs.
    class ApplicationScreen : public Screen
    {
    public:
        explicit ApplicationScreen(Application* pApplication);

        // Enters the main menu, then loads the asset table in order; false at the first failure.
        bool Init() override;
        // Switches layers if one was requested since the last update, then updates the current one.
        void Update(float dt) override;
        void Render(float dt) override;
        // Leaves the active layer; a running or paused match is reset, which stops its sounds.
        void Shutdown() override;

        LayerState& GetLayerState() { return m_layerState; }
        const Resources& GetResources() const { return m_resources; }
        GameLayer& GetGameLayer() { return m_gameLayer; }
        GameSettingsLayer& GetGameSettingsLayer() { return m_gameSettingsLayer; }
        const ResultsLayer& GetGameOverLayer() const { return m_gameOverLayer; }
        const ResultsLayer& GetWinLayer() const { return m_winLayer; }
        MainMenuLayer& GetMainMenuLayer() { return m_mainMenuLayer; }
        // Seed of every following match; 0 (the default) seeds each from the clock.
        void SetMatchSeed(unsigned seed) { m_matchSeed = seed; }
        OptionsLayer& GetOptionsLayer() { return m_optionsLayer; }

        // Where ended matches are kept as replays and the replay list reads them (empty: nowhere).
        void SetReplayFolder(const std::string& folder);
        ReplayStore& GetReplayStore() { return m_replays; }
        ReplayListLayer& GetReplayListLayer() { return m_replayListLayer; }
        ReplayViewerLayer& GetReplayViewerLayer() { return m_replayViewerLayer; }
        RecordsLayer& GetRecordsLayer() { return m_recordsLayer; }
        // Opens the viewer on a replay file at the next update (--replay FILE).
        void WatchReplay(const std::string& path);

        // The player's settings and records; until set, a profile without files.
        void SetUserProfile(UserProfile* pProfile);
        UserProfile& GetUserProfile() { return *m_pProfile; }

    protected:
        // Under the daily challenge's button in the main menu: today's best, if any.
        void ShowDailyBest();
        // One file of the asset table through the application's loader. Tests override it to
        // see the load order without a data folder.
        virtual bool LoadAsset(const AssetFile& file, uint32_t* id);

    private:
        // Leaves the active layer and enters the requested one, handing over what travels between them.
        void SwitchLayer(int from, int to);

        LayerState m_layerState;
        Resources m_resources;
        GameLayer m_gameLayer;
        MainMenuLayer m_mainMenuLayer;
        GameSettingsLayer m_gameSettingsLayer;
        PauseLayer m_pauseLayer;
        CreditsLayer m_creditsLayer;
        ResultsLayer m_gameOverLayer;
        ResultsLayer m_winLayer;
        unsigned m_matchSeed = 0;
        // The daily challenge being played ("2026-12-13"), empty for any other match.
        std::string m_dailyDate;
        UserProfile m_ownProfile;
        UserProfile* m_pProfile = &m_ownProfile;
        OptionsLayer m_optionsLayer;
        ReplayStore m_replays;
        ReplayListLayer m_replayListLayer;
        ReplayViewerLayer m_replayViewerLayer;
        RecordsLayer m_recordsLayer;
        std::string m_replayToWatch;
        // Indexed by LayerId.
        Layer* m_layers[LayerCount];
        // What each layer shows behind its own menu, null for nothing; indexed by LayerId.
        Layer* m_backdrops[LayerCount];
        // The layers that show what they were handed on entering (a match's results).
        bool m_showsHandOver[LayerCount] = {};
    };
}
