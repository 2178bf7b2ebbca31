#pragma once

#include "Zorvigil/Layers/Layer.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/Match/ReplayPlayback.h"
#include "Zorvigil/Menus/MatchCharts.h"

#include <string>

namespace Zorva
{
    class Application;
    class GameLayer;

    // Watching a replay: the recorded match plays again in the game's own view (scene, heads-up
    // figures, minimap, free camera) while the game layer takes no commands. A panel at the
    // bottom pauses, sets the speed (x1, x2, x3, x10), jumps to the start of any recorded wave,
    // plays the same match anew ("Play this match") and goes back to the list it was opened from (the replays or the records); at the end
    // it says so. Space pauses, Escape goes back.
    class ReplayViewerLayer : public Layer
    {
    public:
        ReplayViewerLayer(Application* pApplication, LayerState* pLayerState, GameLayer* pGame);

        // Plays change.replayPath; a file that cannot be played is reported in one line and the
        // list it was chosen in (the replays, or the records) comes back.
        void Enter(const LayerSwitch& change) override;
        void Leave(LayerSwitch& change) override;
        void Close() override;
        // The frame's camera and keys, a jump asked for in the last frame, then the steps the
        // pacer allows up to the journal's end.
        void Update(float frameTime) override;
        void Render(float dt) override;

        // Starts watching journal; name is what the panel calls it.
        void Watch(const Journal& journal, const std::string& name);
        // The match at the start of wave, as recorded; false (and one console line) otherwise.
        bool JumpToWave(int wave);
        void SetPaused(bool paused) { m_paused = paused; }
        bool IsPaused() const { return m_paused; }
        // The journal's end is reached.
        bool IsFinished() const;
        ReplayPlayback& GetPlayback() { return m_playback; }
        // "This replay was recorded by another version; from wave N it differs" once the
        // playback finds a wave that did not go as recorded; empty until then.
        const std::string& GetDifferenceLine() const { return m_differenceLine; }

    private:
        void DrawPanel();
        // Where the panel goes for a display, the room's left edge and the panel's last width;
        // whether its buttons take two rows and how many wave buttons share a row.
        struct PanelLayout
        {
            ImVec2 bottomCentre;
            bool wrapped = false;
            int waveButtonsPerRow = 1;
        };
        static PanelLayout LayOutPanel(ImVec2 display, float left, float width);
        // The match's charts so far, on the left, when asked for; the tower picked in their table
        // is ringed on the map.
        void DrawCharts();
        void GoBack();

        Application* m_pApplication;
        GameLayer* m_pGame;
        ReplayPlayback m_playback;
        std::string m_name;
        MatchChartsState m_charts;
        bool m_showCharts = false;
        bool m_paused = false;
        bool m_watching = false;
        bool m_spaceLatch = false;
        bool m_endReported = false;
        std::string m_differenceLine;
        int m_pendingJump = 0; // a wave button pressed in the last frame
        float m_panelWidth = 0.0f; // as last drawn
        int m_backTo = ReplayList; // the list it was opened from: the replays or the records
    };
}
