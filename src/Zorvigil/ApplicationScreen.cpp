#include "ApplicationScreen.h"

#include "Engine/Framework/Application.h"
#include "Engine/Framework/Loader.h"
#include "Engine/Framework/Physics/PhysicsEngine.h"

#include <cstdlib>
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
          m_pauseLayer(&m_layerState),
          m_creditsLayer(&m_layerState),
          m_gameOverLayer(&m_layerState),
          m_winLayer(&m_layerState)
    {
        m_layerState.current = MainMenu;
        m_layerState.previous = MainMenu;
        // The only seeding in the program: every random choice of a match draws from rand().
        std::srand(static_cast<unsigned>(std::time(nullptr)));
    }

    bool ApplicationScreen::Init()
    {
        // current equals previous at start, so the first update never enters the main menu itself.
        m_mainMenuLayer.Enter();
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
        // Hand-over data lives only for this switch; nothing of it is kept in the screen.
        int winCondition = 3;
        int portalLocations = 0;
        int MaxWave = 0;
        int Towers = 0;
        float Coins = 0.0f;
        float TotalCoins = 0.0f;

        if (m_layerState.current != m_layerState.previous)
        {
            const int next = m_layerState.current;
            const int last = m_layerState.previous;
            LeaveLayer(last, next, winCondition, portalLocations, MaxWave, Coins, TotalCoins, Towers);
            EnterLayer(next, last, winCondition, portalLocations, MaxWave, Coins, TotalCoins, Towers);
            m_layerState.previous = next;
        }

        switch (m_layerState.current)
        {
        case Game:
            m_gameLayer.FlushRemoved();
            m_pApplication->GetPhysicsEngine()->Update(dt, 0);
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
                m_gameLayer.Leave(MaxWave, Coins, TotalCoins, Towers);
            break;
        case MainMenu:
            m_mainMenuLayer.Leave();
            break;
        case GameSettings:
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
                m_gameLayer.Enter(winCondition, portalLocations);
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
            break;
        case Win:
            m_winLayer.Enter(MaxWave, Coins, TotalCoins, Towers);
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
            m_mainMenuLayer.RenderBackdrop(dt);
            m_gameSettingsLayer.Render(dt);
            break;
        case Pause:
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
        }
    }
}
