#pragma once

#include "HudLayout.h"

namespace Zorva
{
    class StepPacer;
    struct Controls;

    // The fast-forward: the "Speed x1" button in the top right corner and the speed reached when
    // the machine cannot keep up (its key and button are the game layer's hotkeys).
    // x1 -> x2 -> x3 -> x10 -> x1.
    class SpeedControl
    {
    public:
        // In gamepad mode the label leads with the bound button; the tooltip names the key.
        void Draw(StepPacer& pacer, const Controls& controls, bool gamepadMode);
        const HudBox& GetBox() const { return m_box; }

    private:
        HudBox m_box;
    };
}
