#pragma once

#include "Engine/Framework/Screen.h"
#include "Game/CreditsLayer.h"
#include "Game/GameLayer.h"
#include "Game/GameOverLayer.h"
#include "Game/GameSettingsLayer.h"
#include "Game/MainMenuLayer.h"
#include "Game/PauseLayer.h"
#include "Game/WinLayer.h"
#include "LayerState.h"
#include "Resources.h"

namespace Zorva
{
    // The game's screen: loads every asset, owns the seven layers and switches between them
    // when a layer asks for another through the layer state. Only the current layer runs.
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
        const GameOverLayer& GetGameOverLayer() const { return m_gameOverLayer; }
        const WinLayer& GetWinLayer() const { return m_winLayer; }
        // Seed of every following match; 0 (the default) seeds each from the clock.
        void SetMatchSeed(unsigned seed) { m_matchSeed = seed; }

    protected:
        // One file of the asset table through the application's loader. Tests override it to
        // see the load order without a data folder.
        virtual bool LoadAsset(const AssetFile& file, uint32_t* id);

    private:
        void LeaveLayer(int layer, int next, int& winCondition, int& portalLocations, int& MaxWave, float& Coins,
                        float& TotalCoins, int& Towers);
        void EnterLayer(int layer, int from, int winCondition, int portalLocations, int MaxWave, float Coins,
                        float TotalCoins, int Towers);

        LayerState m_layerState;
        Resources m_resources;
        GameLayer m_gameLayer;
        MainMenuLayer m_mainMenuLayer;
        GameSettingsLayer m_gameSettingsLayer;
        PauseLayer m_pauseLayer;
        CreditsLayer m_creditsLayer;
        GameOverLayer m_gameOverLayer;
        WinLayer m_winLayer;
        unsigned m_matchSeed = 0;
    };
}
