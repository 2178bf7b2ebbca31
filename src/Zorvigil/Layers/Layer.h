#pragma once

#include "Zorvigil/Entities/MatchStatistics.h"
#include "Zorvigil/Match/MatchResults.h"
#include "Zorvigil/Match/MatchSettings.h"

#include <string>

namespace Zorva
{
    // The best endless wave with a number of portals, as the match that just ended left it.
    struct EndlessRecord
    {
        int portals = 0; // 0: the match was not endless
        int bestWave = 0;
        bool isNew = false;
    };

    // One switch between two layers, and what the layer left hands the layer entered.
    struct LayerSwitch
    {
        int from = 0;
        int to = 0;
        MatchSettings settings;
        // settings.seed was chosen (typed in, or the seed of a match played again): the match
        // plays it instead of a new one.
        bool seedGiven = false;
        MatchResults results;
        // The ended match's course, for the results screen's charts.
        MatchStatistics statistics;
        EndlessRecord endless;
        // The replay file the viewer is to play (the replay list's choice, or --replay FILE).
        std::string replayPath;
    };

    struct LayerState;

    // One screen of the game: a menu or the match. The screen runs only the active layer.
    class Layer
    {
    public:
        explicit Layer(LayerState* pLayerState) : m_pLayerState(pLayerState) {}
        virtual ~Layer() = default;

        // The screen switched to this layer.
        virtual void Enter(const LayerSwitch& change) = 0;
        // The screen switches away from this layer; it may hand something over in `change`.
        virtual void Leave(LayerSwitch& change) { (void)change; }
        virtual void Update(float dt) { (void)dt; }
        virtual void Render(float dt) = 0;
        // What shows behind another layer's menu; nothing unless the layer draws a scene.
        virtual void RenderBackdrop(float dt) { (void)dt; }
        // The application ends while this layer is active.
        virtual void Close() {}

    protected:
        // Where a layer asks the screen for the next one.
        LayerState* const m_pLayerState;
    };
}
