#pragma once

#include "HudLayout.h"

namespace Zorva
{
    class StepPacer;

    // The fast-forward: the "Speed x1" button in the top right corner, the speed reached when the
    // machine cannot keep up, and the speed key. x1 -> x2 -> x3 -> x10 -> x1.
    class SpeedControl
    {
    public:
        // The speed key, once per press.
        void UpdateKey(StepPacer& pacer);
        void Draw(StepPacer& pacer);
        const HudBox& GetBox() const { return m_box; }

    private:
        bool m_keyLatch = false;
        HudBox m_box;
    };
}
