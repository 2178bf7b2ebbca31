#pragma once

namespace Zorva
{
    enum LayerId
    {
        Game = 0,
        MainMenu = 1,
        GameSettings = 2,
        Pause = 3,
        Credits = 4,
        GameOver = 5,
        Win = 6,
        Options = 7,
        ReplayList = 8,
        ReplayViewer = 9,
        Records = 10,
        LayerCount = 11,
    };

    // The layer a layer asks for (`requested`) and the one whose Enter ran last (`active`).
    // A request takes effect at the start of the screen's next update.
    struct LayerState
    {
        int requested = MainMenu;
        int active = MainMenu;

        void SetState(int id) { requested = id; }
    };
}
