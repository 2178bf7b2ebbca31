#pragma once

#include "HudView.h"

#include "Zorvigil/Controls/Controls.h"

#include <glm/vec2.hpp>

namespace Zorva
{
    // The selected tower's menu in the bottom left corner: its figures, the gain of its next
    // level, and the sell and upgrade buttons, which submit commands the next step applies.
    class UpgradeMenu
    {
    public:
        // Draws the menu of the match's selected tower.
        // In gamepad mode a newly selected tower's menu takes the navigation focus, and the
        // upgrade and sell buttons lead with their bound buttons.
        void Draw(const HudView& view, CommandSink& sink, const Controls& controls);
        void Reset() { m_cell = GridCell{0, 0}; }

    private:
        bool m_showFocus = false;
        // The menu opens where the display's bottom was when its tower was selected.
        GridCell m_cell{0, 0};
        glm::vec2 m_pos{0.0f, 0.0f};
    };
}
