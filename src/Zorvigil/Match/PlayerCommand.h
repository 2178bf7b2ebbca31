#pragma once

#include "Zorvigil/Entities/GridCell.h"

namespace Zorva
{
    // What the player asks of the match. The heads-up display, the upgrade menu, the mouse and
    // the gamepad only produce these; the match's next step applies them and checks coins,
    // the cell and the tower itself, so a recorded list of commands with their step numbers
    // replays a match.
    struct PlayerCommand
    {
        enum class Type
        {
            Buy,      // enter placement mode for kind (needs the coins for one)
            Place,    // build kind on cell; keepPlacing stays in placement mode if affordable
            Sell,     // sell the tower on cell
            Upgrade,  // upgrade the tower on cell
            Select,   // select the tower on cell (opens the upgrade menu)
            Deselect, // close the upgrade menu
            Cancel,   // leave placement mode
            Target,   // set the target priority of the tower on cell
        };

        Type type = Type::Cancel;
        int kind = 0;
        GridCell cell{0, 0};
        bool keepPlacing = false;
        int priority = 0; // Target: a TargetPriority
    };

    // Where the player's commands go: the match, which applies them at its next step.
    class CommandSink
    {
    public:
        virtual void Submit(const PlayerCommand& command) = 0;

    protected:
        ~CommandSink() = default;
    };
}
