#pragma once

#include "Zorvigil/Controls/Controls.h"

#include <functional>
#include <string>

namespace Zorva
{
    // Options -> Controls: every action's key and gamepad button. Pressing one waits for the
    // next key (or button); one already bound elsewhere is refused with a line naming what holds
    // it. "Reset to defaults" puts every binding back. Each change is saved at once.
    class ControlsPanel
    {
    public:
        // `save` writes the settings the bindings belong to.
        explicit ControlsPanel(std::function<void()> save) : m_save(std::move(save)) {}

        // Starts with nothing waiting and no line shown.
        void Open();
        // One frame of the window over `controls`. True when the player asks to go back.
        bool Draw(Controls& controls);

        bool IsWaiting() const { return m_waiting != ControlAction::Count; }
        const std::string& GetStatus() const { return m_status; }

    private:
        // The key or button pressed in this frame for the binding that waits, if any.
        void TakeInput(Controls& controls);
        void Finish(const std::string& status);

        std::function<void()> m_save;
        ControlAction m_waiting = ControlAction::Count;
        bool m_waitingForPad = false;
        // Input is taken from the frame after the press that started the wait.
        int m_waitFrames = 0;
        // The button that waits, when it had the shown navigation focus: Escape, an answer to
        // the wait, would also clear the focus, which comes back to it.
        unsigned m_keepFocusId = 0;
        std::string m_status;
    };
}
