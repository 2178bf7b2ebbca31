#pragma once

// Which ship in range a tower shoots. Nearest is the rule every tower starts with; the others
// are the player's choice, per tower, through a journaled command.

namespace Zorva
{
    struct TargetPriority
    {
        enum : int
        {
            Nearest = 0,   // the nearest ship
            First = 1,     // the ship furthest along its route to the core
            Strongest = 2, // the ship with the most health
            Weakest = 3,   // the ship with the least health
        };
    };

    struct TargetPriorityInfo
    {
        const char* label;       // "Target: Strongest", the charts' column
        const char* journalWord; // "target 12 1 strongest"
    };

    // Indexed by TargetPriority, in the order the cycle control steps through them.
    constexpr TargetPriorityInfo TargetPriorities[] = {
        {"Nearest", "nearest"},
        {"First", "first"},
        {"Strongest", "strongest"},
        {"Weakest", "weakest"},
    };
    constexpr int TargetPriorityCount = sizeof(TargetPriorities) / sizeof(TargetPriorities[0]);

    constexpr bool IsTargetPriority(int priority) { return priority >= 0 && priority < TargetPriorityCount; }

    // The row of a priority; Nearest's for a value outside the table.
    constexpr const TargetPriorityInfo& TargetPriorityOf(int priority)
    {
        return TargetPriorities[IsTargetPriority(priority) ? priority : TargetPriority::Nearest];
    }

    // The next one in the cycle, after Weakest Nearest again.
    constexpr int NextTargetPriority(int priority)
    {
        return IsTargetPriority(priority) ? (priority + 1) % TargetPriorityCount : TargetPriority::Nearest;
    }
}
