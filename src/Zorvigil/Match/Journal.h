#pragma once

#include "MatchSettings.h"
#include "PlayerCommand.h"

#include "Engine/Core/FileWrite.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zorva
{
    enum class MatchOutcome
    {
        Running,
        Won,
        Lost,
    };

    // A player command and the step it is applied at (0 is the first step of the match).
    struct TimedCommand
    {
        int64_t step = 0;
        PlayerCommand command;
    };

    // The state hash after the step in which a wave began.
    struct WaveMark
    {
        int wave = 0;
        int64_t step = 0; // steps run when the wave began
        uint64_t hash = 0;
    };

    // Everything that decides a match: its settings, its seed and the player's commands with
    // their steps. The wave marks and the end line are what a replay is checked against.
    //
    //   zorvigil-journal 1
    //   simulation 1
    //   waves 3
    //   portals 16
    //   seed 1
    //   0 place archer 8 1
    //   300 wave 1 state=5d1e04a2c86f37b9
    //   900 upgrade 8 1
    //   end 9279 state=2cb461dec5402134 result=won
    struct Journal
    {
        static constexpr int FormatVersion = 1;
        // Raised whenever a step's results change on purpose: journals of another simulation
        // would replay to another match.
        static constexpr int SimulationVersion = 1;

        int simulationVersion = SimulationVersion;
        MatchSettings settings;
        std::vector<TimedCommand> commands; // in the order they are applied
        std::vector<WaveMark> waves;
        bool ended = false; // the end line is present
        int64_t endStep = 0;
        uint64_t endHash = 0;
        MatchOutcome result = MatchOutcome::Running;
    };

    // What a reader accepts. A 20-wave match writes a few hundred lines: these bounds are far
    // above any real match and keep a hostile file from costing memory or time.
    struct JournalLimits
    {
        static constexpr size_t MaxFileBytes = 8u << 20;
        static constexpr size_t MaxLineBytes = 256;
        static constexpr size_t MaxCommands = 200000;
        static constexpr size_t MaxWaves = 100000;
        // Eight hours of match time.
        static constexpr int64_t MaxStep = 8LL * 3600 * 60;
        // Cells as far out as a camera can pick, and no arithmetic on them can overflow.
        static constexpr int MaxCellReach = 1000;
    };

    // How each outcome is written: in a journal's end line, and for the player.
    struct OutcomeText
    {
        MatchOutcome outcome;
        const char* name;  // "result=<name>"
        const char* label; // replay lists and the viewer
    };

    inline constexpr OutcomeText OutcomeTexts[] = {
        {MatchOutcome::Running, "running", "Left"}, // only an endless match the player left ends running
        {MatchOutcome::Won, "won", "Won"},
        {MatchOutcome::Lost, "lost", "Lost"},
    };

    const OutcomeText& TextOf(MatchOutcome outcome);
    const char* OutcomeName(MatchOutcome outcome);

    // One command as "verb arguments" ("place archer 8 1 shift", "sell 12 1", "cancel").
    std::string FormatCommand(const PlayerCommand& command);
    // False, with the reason, for anything but one well-formed command.
    bool ParseCommand(std::string_view text, PlayerCommand& out, std::string& why);

    // A script: "STEP verb arguments" lines, '#' comments and blank lines. Steps need not be in
    // order; commands of one step apply in the order written.
    bool ParseScript(std::string_view text, std::vector<TimedCommand>& out, std::string& why);

    std::string WriteJournal(const Journal& journal);
    // False, with the reason (naming the line), for a journal that is damaged, truncated, of
    // another format or simulation version, or outside the limits.
    bool ParseJournal(std::string_view text, Journal& out, std::string& why);

    // Reads a whole script or journal file: a regular file of at most maxBytes. False with
    // the reason otherwise ("is a pipe, not a file"); never blocks on a pipe or device.
    bool ReadTextFile(const char* path, size_t maxBytes, std::string& out, std::string& why);
    // Journals, like every file the game writes, go through WriteFileAtomically (FileWrite.h).
}
