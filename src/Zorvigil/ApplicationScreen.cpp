/*
 * Runs the game's screen as a switch over layers that share one LayerState: a layer asks for
 * another by writing `current`, and Update, on seeing it differ from `previous`, leaves the old
 * layer and enters the new one before updating whichever is current. Results pass between layers
 * through locals that the leaving layer fills by reference and the entered layer receives by value
 * in the same update, so nothing of them outlives the switch. Render draws the current layer, some
 * over the main menu's backdrop or the frozen match. Init loads assets straight into Resources,
 * and Shutdown leaves the layer that was last entered.
 */
#include "ApplicationScreen.h"

#include "Engine/Application.h"
#include "Engine/Loader.h"
#include "Engine/Physics/PhysicsEngine.h"

#include <ctime>

namespace Zorva
{
    // Handing the layers the addresses of m_layerState and m_resources works because those members
    // are declared before the layers, so they are built first.
    ApplicationScreen::ApplicationScreen(Application* pApplication)
        : Screen(pApplication),
          m_layerState(),
          m_resources(),
          m_gameLayer(pApplication, &m_layerState, &m_resources),
          m_mainMenuLayer(&m_layerState, pApplication, &m_resources),
          m_gameSettingsLayer(&m_layerState),
          m_pauseLayer(&m_layerState),
          m_creditsLayer(&m_layerState),
          m_gameOverLayer(&m_layerState),
          m_winLayer(&m_layerState),
          m_optionsLayer(&m_layerState, pApplication, &m_ownProfile)
    {
        // `current` holds the layer that was asked for and `previous` the one actually entered;
        // they differ only between a request and the next Update.
        m_layerState.current = MainMenu;
        m_layerState.previous = MainMenu;
    }

    void ApplicationScreen::SetUserProfile(UserProfile* pProfile)
    {
        // A null profile falls back to the screen's own, so the endless record in LeaveLayer
        // always has a profile to write to. The options layer is pointed at the same one.
        m_pProfile = pProfile ? pProfile : &m_ownProfile;
        m_optionsLayer.SetProfile(m_pProfile);
    }

    bool ApplicationScreen::Init()
    {
        // current equals previous at start, so the first update never enters the main menu itself.
        m_mainMenuLayer.Enter();
        // Each table entry's id is a pointer to a Resources member, so the loader writes the
        // handle straight into m_resources. Loading stops at the first failure and leaves the
        // later members unloaded.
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
        // Every kind other than Model goes to the audio loader.
        if (file.kind == AssetKind::Model)
            return pLoader->LoadModel(file.path, m_pApplication->GetGraphicsEngine(), id);
        return pLoader->LoadAudio(file.path, m_pApplication->GetAudioEngine(), id);
    }

    void ApplicationScreen::Update(float dt)
    {
        // Hand-over data lives only for this switch; nothing of it is kept in the screen.
        int winCondition = 3;
        int portalLocations = 0;
        int MaxWave = 0;
        int Towers = 0;
        float Coins = 0.0f;
        float TotalCoins = 0.0f;

        m_optionsLayer.UpdateShortcuts();

        // At most one switch runs per update. A request made by the layer updated below is handled
        // on the next call, for example main menu to game settings.
        if (m_layerState.current != m_layerState.previous)
        {
            const int next = m_layerState.current;
            const int last = m_layerState.previous;
            // Leaving comes first so that what the leaving layer writes, such as the settings
            // layer's win condition and portal locations, reaches the layer entered next.
            LeaveLayer(last, next, winCondition, portalLocations, MaxWave, Coins, TotalCoins, Towers);
            EnterLayer(next, last, winCondition, portalLocations, MaxWave, Coins, TotalCoins, Towers);
            // Recording the entered layer ends the switch; Shutdown relies on `previous` naming
            // the layer that is active.
            m_layerState.previous = next;
        }

        switch (m_layerState.current)
        {
        case Game:
            m_gameLayer.Update(dt);
            break;
        case MainMenu:
            m_mainMenuLayer.Update();
            break;
        case GameSettings:
            m_gameSettingsLayer.Update();
            break;
        case Pause:
            m_pauseLayer.Update();
            break;
        case Credits:
            m_creditsLayer.Update();
            break;
        case GameOver:
            m_gameOverLayer.Update();
            break;
        case Win:
            m_winLayer.Update();
            break;
        case Options:
            m_optionsLayer.Update();
            break;
        }
    }

    void ApplicationScreen::LeaveLayer(int layer, int next, int& winCondition, int& portalLocations, int& MaxWave,
                                       float& Coins, float& TotalCoins, int& Towers)
    {
        switch (layer)
        {
        case Game:
            // A paused match keeps its whole state until it resumes or is abandoned.
            if (next != Pause)
            {
                // Cleared whenever a match really ends, so an earlier match's record is not shown
                // on this game-over screen.
                m_endlessResult = {};
                const bool endless = m_gameLayer.GetWinCondition() == GameLayer::EndlessMode;
                const int portals = m_gameLayer.GetWorld().portals.Count();
                m_gameLayer.Leave(MaxWave, Coins, TotalCoins, Towers);
                // Only an endless match that ends in game over submits its wave. A win or another
                // exit leaves the portal count at 0, so EnterLayer shows no record.
                if (endless && next == GameOver)
                {
                    // The best wave is read after submitting, so it is the profile's value once
                    // this result has been offered.
                    m_endlessResult.isNew = m_pProfile->SubmitEndlessWave(portals, MaxWave);
                    m_endlessResult.bestWave = m_pProfile->GetBestEndlessWave(portals);
                    m_endlessResult.portals = portals;
                }
            }
            break;
        case MainMenu:
            m_mainMenuLayer.Leave();
            break;
        case GameSettings:
            // Writes the chosen win condition and portal locations into Update's locals for the
            // game layer's Enter.
            m_gameSettingsLayer.Leave(winCondition, portalLocations);
            break;
        case Pause:
            m_pauseLayer.Leave();
            // Quitting from the pause menu abandons the match without showing its results.
            if (next == MainMenu)
                m_gameLayer.Reset();
            break;
        case Credits:
            m_creditsLayer.Leave();
            break;
        case GameOver:
            m_gameOverLayer.Leave();
            break;
        case Win:
            m_winLayer.Leave();
            break;
        case Options:
            m_optionsLayer.Leave();
            break;
        }
    }

    void ApplicationScreen::EnterLayer(int layer, int from, int winCondition, int portalLocations, int MaxWave,
                                       float Coins, float TotalCoins, int Towers)
    {
        switch (layer)
        {
        case Game:
            // Back from the pause menu the match simply resumes.
            if (from != Pause)
            {
                // Every match gets a new seed unless one was given (a seed replays a match).
                const unsigned seed = m_matchSeed != 0 ? m_matchSeed : static_cast<unsigned>(std::time(nullptr));
                m_gameLayer.Enter(winCondition, portalLocations, seed);
            }
            break;
        case MainMenu:
            m_mainMenuLayer.Enter();
            break;
        case GameSettings:
            m_gameSettingsLayer.Enter();
            break;
        case Pause:
            m_pauseLayer.Enter();
            break;
        case Credits:
            m_creditsLayer.Enter();
            break;
        case GameOver:
            m_gameOverLayer.Enter(MaxWave, Coins, TotalCoins, Towers);
            // The portal count is nonzero only when the match that just ended was endless.
            if (m_endlessResult.portals > 0)
                m_gameOverLayer.SetEndlessRecord(m_endlessResult.portals, m_endlessResult.bestWave,
                                                 m_endlessResult.isNew);
            break;
        case Win:
            m_winLayer.Enter(MaxWave, Coins, TotalCoins, Towers);
            break;
        case Options:
            m_optionsLayer.Enter();
            break;
        }
    }

    void ApplicationScreen::Render(float dt)
    {
        switch (m_layerState.current)
        {
        case Game:
            m_gameLayer.Render(dt);
            break;
        case MainMenu:
            m_mainMenuLayer.Render(dt);
            break;
        case GameSettings:
            // Settings, credits and the end screens draw over the main menu's backdrop, which goes
            // first so the overlay is drawn on top.
            m_mainMenuLayer.RenderBackdrop(dt);
            m_gameSettingsLayer.Render(dt);
            break;
        case Pause:
            // The paused match is drawn frozen beneath the pause menu.
            m_gameLayer.RenderFrozen();
            m_pauseLayer.Render(dt);
            break;
        case Credits:
            m_mainMenuLayer.RenderBackdrop(dt);
            m_creditsLayer.Render(dt);
            break;
        case GameOver:
            m_mainMenuLayer.RenderBackdrop(dt);
            m_gameOverLayer.Render(dt);
            break;
        case Win:
            m_mainMenuLayer.RenderBackdrop(dt);
            m_winLayer.Render(dt);
            break;
        case Options:
            m_optionsLayer.Render(dt);
            break;
        }
    }

    void ApplicationScreen::Shutdown()
    {
        // The active layer is the one entered last; `current` may still hold a request that
        // never took effect (a pause or the end of the match asked for in the last frame).
        const int active = m_layerState.previous;
        switch (active)
        {
        case Game:
            m_gameLayer.Reset();
            break;
        case MainMenu:
            m_mainMenuLayer.Leave();
            break;
        case GameSettings:
            m_gameSettingsLayer.Leave();
            break;
        case Pause:
            m_pauseLayer.Leave();
            // A suspended match is still a match: stop its music and clear it like a running one.
            m_gameLayer.Reset();
            break;
        case Credits:
            m_creditsLayer.Leave();
            break;
        case GameOver:
            m_gameOverLayer.Leave();
            break;
        case Win:
            m_winLayer.Leave();
            break;
        case Options:
            m_optionsLayer.Leave();
            break;
        }
    }
}
