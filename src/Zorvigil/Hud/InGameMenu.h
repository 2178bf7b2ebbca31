#pragma once

#include "HudLayout.h"
#include "HudView.h"

#include "Zorvigil/Controls/Controls.h"

namespace Zorva
{
    // The heads-up window in the top left corner: coins, wave and lives, the buy buttons (which
    // submit commands), the figures of the kind being placed, and with Alt the debug section
    // (frame rate, counts, gamepad inputs) and the towers' tooltips.
    class InGameMenu
    {
    public:
        void Draw(const HudView& view, CommandSink& sink, float dt, const Controls& controls);
        // A watched replay shows the figures only: no buy or cancel buttons.
        void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
        bool IsReadOnly() const { return m_readOnly; }
        // The window's left edge: right of a panel along the display's left side.
        void SetLeft(float left) { m_left = left; }
        // Where the window was drawn last.
        const HudBox& GetBox() const { return m_box; }

    private:
        void DrawBuyRow(const HudView& view, CommandSink& sink, int kind, const Controls& controls);
        void DrawTowerTooltip(const HudView& view);
        void DrawDebugSection(const HudView& view, float dt);

        // Frames counted while the debug section shows.
        bool m_readOnly = false;
        int m_fpsFrames = 0;
        float m_fpsTimer = 0.0f;
        float m_fps = 0.0f;
        HudBox m_box;
        float m_left = 0.0f;
    };
}
