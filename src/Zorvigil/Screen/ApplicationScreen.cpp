#include "ApplicationScreen.h"

#include "Engine/Application.h"
#include "Engine/Loader.h"
#include "Engine/Physics/PhysicsEngine.h"
#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/User/RecordKeeping.h"

#include <algorithm>
#include <ctime>

namespace Zorva
{
    ApplicationScreen::ApplicationScreen(Application* pApplication)
        : Screen(pApplication),
          m_layerState(),
          m_resources(),
          m_gameLayer(pApplication, &m_layerState, &m_resources),
          m_mainMenuLayer(&m_layerState, pApplication, &m_resources),
          m_gameSettingsLayer(&m_layerState),
          m_pauseLayer(&m_layerState, &m_gameLayer.GetMatch().GetStatistics()),
          m_creditsLayer(&m_layerState),
          m_gameOverLayer(&m_layerState, ResultsLayer::Lost),
          m_winLayer(&m_layerState, ResultsLayer::Won),
          m_optionsLayer(&m_layerState, pApplication, &m_ownProfile),
          m_replays(),
          m_replayListLayer(&m_layerState, &m_replays),
          m_replayViewerLayer(pApplication, &m_layerState, &m_gameLayer),
          m_recordsLayer(&m_layerState, &m_replays),
          m_layers{},
          m_backdrops{}
    {
        m_layers[Game] = &m_gameLayer;
        m_layers[MainMenu] = &m_mainMenuLayer;
        m_layers[GameSettings] = &m_gameSettingsLayer;
        m_layers[Pause] = &m_pauseLayer;
        m_layers[Credits] = &m_creditsLayer;
        m_layers[GameOver] = &m_gameOverLayer;
        m_layers[Win] = &m_winLayer;
        m_layers[Options] = &m_optionsLayer;
        m_layers[ReplayList] = &m_replayListLayer;
        m_layers[ReplayViewer] = &m_replayViewerLayer;
        m_layers[Records] = &m_recordsLayer;

        // The menus over the main menu's turning map; the pause menu over the frozen match.
        m_backdrops[GameSettings] = &m_mainMenuLayer;
        m_backdrops[Credits] = &m_mainMenuLayer;
        m_backdrops[Options] = &m_mainMenuLayer;
        m_backdrops[GameOver] = &m_mainMenuLayer;
        m_backdrops[Win] = &m_mainMenuLayer;
        m_backdrops[ReplayList] = &m_mainMenuLayer;
        m_backdrops[Records] = &m_mainMenuLayer;
        m_backdrops[Pause] = &m_gameLayer;
        m_mainMenuLayer.SetSavedMatchOffer(&m_gameLayer);

        m_showsHandOver[GameOver] = true;
        m_showsHandOver[Win] = true;

        m_gameLayer.SetUserProfile(m_pProfile);
        m_layerState.requested = MainMenu;
        m_layerState.active = MainMenu;
        SetUserProfile(nullptr);
    }

    void ApplicationScreen::SetUserProfile(UserProfile* pProfile)
    {
        m_pProfile = pProfile ? pProfile : &m_ownProfile;
        m_optionsLayer.SetProfile(m_pProfile);
        m_gameSettingsLayer.SetUserProfile(m_pProfile);
        m_gameLayer.SetUserProfile(m_pProfile);
        m_recordsLayer.SetUserProfile(m_pProfile);
        m_gameLayer.SetControls(&m_pProfile->GetSettings().controls);
        m_pauseLayer.SetControls(&m_pProfile->GetSettings().controls);
    }

    void ApplicationScreen::SetReplayFolder(const std::string& folder)
    {
        m_replays.SetFolder(folder);
        m_gameLayer.SetReplayStore(folder.empty() ? nullptr : &m_replays);
    }

    void ApplicationScreen::WatchReplay(const std::string& path)
    {
        m_replayToWatch = path;
        m_layerState.SetState(ReplayViewer);
    }

    bool ApplicationScreen::Init()
    {
        // requested equals active at start, so the first update never enters the main menu itself.
        LayerSwitch start;
        start.from = start.to = MainMenu;
        m_mainMenuLayer.Enter(start);
        ShowDailyBest();
        for (const AssetFile& file : AssetTable)
        {
            if (!LoadAsset(file, &(m_resources.*file.id)))
                return false;
        }
        return true;
    }

    bool ApplicationScreen::LoadAsset(const AssetFile& file, uint32_t* id)
    {
        Loader* pLoader = m_pApplication->GetLoader();
        if (file.kind == AssetKind::Model)
            return pLoader->LoadModel(file.path, m_pApplication->GetGraphicsEngine(), id);
        return pLoader->LoadAudio(file.path, m_pApplication->GetAudioEngine(), id);
    }

    void ApplicationScreen::Update(float dt)
    {
        if (ImGui::GetCurrentContext() != nullptr)
            UpdateMenuNavigation();
        m_optionsLayer.UpdateShortcuts();

        if (m_layerState.requested != m_layerState.active)
        {
            const int to = m_layerState.requested;
            SwitchLayer(m_layerState.active, to);
            m_layerState.active = to;
        }

        m_layers[m_layerState.requested]->Update(dt);
    }

    void ApplicationScreen::SwitchLayer(int from, int to)
    {
        // Hand-over data lives only for this switch; nothing of it is kept in the screen.
        LayerSwitch change;
        change.from = from;
        change.to = to;

        // Read before the match is reset by leaving it.
        const bool endless = m_gameLayer.GetMatch().GetFlow().GetWinCondition() == MatchLength::Endless;
        const int portals = m_gameLayer.GetMatch().GetWorld().portals.Count();
        const MatchRecord played{to == Win, m_gameLayer.GetMatch().GetWorld().wave,
                                 std::max(0, m_gameLayer.GetMatch().GetWorld().lives),
                                 m_gameLayer.GetMatch().GetStepCount()};

        m_layers[from]->Leave(change);

        if (from == Game && to == GameOver && endless)
        {
            change.endless.isNew = m_pProfile->SubmitEndlessWave(portals, change.results.maxWave);
            change.endless.bestWave = m_pProfile->GetBestEndlessWave(portals);
            change.endless.portals = portals;
        }
        // Quitting from the pause menu leaves the match without showing its results; it is kept
        // for the main menu's "Continue" (and an endless match, which has no other end, as a
        // replay).
        if (from == Pause && to == MainMenu)
        {
            m_gameLayer.LeaveToMenu();
            m_dailyDate.clear(); // a daily challenge continued later is no longer the day's try
        }
        if (to == ReplayViewer && change.replayPath.empty())
            change.replayPath = m_replayToWatch;
        m_replayToWatch.clear();
        // Every match gets a new seed unless one was given (a seed replays a match).
        if (to == Game && !change.seedGiven)
            change.settings.seed = m_matchSeed != 0 ? m_matchSeed : static_cast<unsigned>(std::time(nullptr));
        // The main menu starts only the daily challenge; its result counts for that day.
        if (to == Game && from != Pause)
            m_dailyDate = from == MainMenu ? m_mainMenuLayer.GetDailyChallenge().Date() : std::string();

        m_layers[to]->Enter(change);

        if (from == Game && (to == GameOver || to == Win))
        {
            const bool isNew = KeepMatchRecords(*m_pProfile, m_replays, change.settings, played,
                                                m_gameLayer.GetLastReplay(), m_dailyDate, std::time(nullptr));
            ResultsLayer& results = to == Win ? m_winLayer : m_gameOverLayer;
            const MatchRecord* pBest = m_dailyDate.empty() ? nullptr : m_pProfile->GetDailyBest(m_dailyDate);
            if (pBest != nullptr)
                results.SetDailyRecord(m_dailyDate, *pBest, isNew);
            m_dailyDate.clear();
        }
        if (to == MainMenu)
            ShowDailyBest();
    }

    void ApplicationScreen::ShowDailyBest()
    {
        const MatchRecord* pBest = m_pProfile->GetDailyBest(m_mainMenuLayer.GetDailyChallenge().Date());
        m_mainMenuLayer.SetDailyBestLine(pBest ? "Today's best: " + RecordText(*pBest) : std::string());
    }

    void ApplicationScreen::Render(float dt)
    {
        // A layer asked for in this frame is drawn at once (the pause menu over the frozen
        // match), unless it shows what it is handed on entering: an end screen drawn before the
        // next update enters it would show the previous match's figures.
        int layer = m_layerState.requested;
        if (layer != m_layerState.active && m_showsHandOver[layer])
            layer = m_layerState.active;
        if (m_backdrops[layer])
            m_backdrops[layer]->RenderBackdrop(dt);
        m_layers[layer]->Render(dt);
        // Over the pause menu's veil, so the tower chosen in its charts stands out.
        if (layer == Pause)
        {
            if (const std::optional<GridCell> cell = m_pauseLayer.HighlightedTower())
                m_gameLayer.DrawTowerHighlight(*cell);
        }
    }

    void ApplicationScreen::Shutdown()
    {
        // The active layer is the one entered last; `requested` may still hold a request that
        // never took effect (a pause or the end of the match asked for in the last frame).
        const int active = m_layerState.active;
        m_layers[active]->Close();
        // A suspended match is still a match: stop its music and clear it like a running one.
        if (active == Pause)
            m_gameLayer.Close();
    }
}
