// MatchRun: plays one match headless (no window, GPU or sound) and prints its end state, or
// replays a journal and checks it. The same seed, script and match length give the same last
// line at any --fps, with or without --jitter, at any --speed: that is how balance and
// determinism are checked without a display.
//
//   MatchRun [--seed N] [--portals MASK] [--waves N] [--script FILE] [--fps N] [--jitter]
//            [--speed 1|2|3|10] [--seconds T] [--targets KIND=PRIORITY,...] [--record FILE]
//   MatchRun --replay FILE
//
// A script holds one command a line, "STEP COMMAND ARGUMENTS", applied at the start of that
// step (60 steps are one second of match time); '#' starts a comment:
//   0 place archer 12 1 shift     build (shift: stay in placement mode while affordable)
//   0 buy canon                   enter placement mode
//   900 upgrade 12 1 | sell 12 1 | select 12 1 | deselect | cancel
//   900 target 12 1 strongest     the tower's target priority: nearest, first, strongest, weakest
// --targets archer=first,canon=strongest gives every tower the script places the priority of its
// kind as it is built (a "target" command right after each "place"), to compare priorities on
// one script.
// A journal (--record) is such a script with the match's settings before it, the state at the
// start of every wave and the end state after it; --replay plays it again and exits 1, naming
// the first wave that differs, when the simulation no longer gives the recorded match.

#include "Zorvigil/Match/Journal.h"
#include "Zorvigil/Match/Match.h"
#include "Zorvigil/Entities/MatchLengths.h"
#include "Zorvigil/Match/Replay.h"
#include "Zorvigil/Match/StepPacer.h"
#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/Entities/TargetPriority.h"
#include "Zorvigil/Entities/TowerKinds.h"

#include "Engine/NullAudioEngine.h"
#include "Engine/Physics/PhysicsEngine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Zorva;

namespace
{
    // A script is a list of commands: the bound of a journal's size holds for it too.
    constexpr size_t MaxScriptBytes = JournalLimits::MaxFileBytes;

    // The end-to-end test's build order for the default portal, each command at the step where
    // seed 1 has earned its price (other seeds may refuse some for want of coins).
    const char* DefaultScript = R"(# default: defend portal 5 (the settings' default)
0 place archer 8 1
0 place canon 12 0
0 place archer 8 -1
462 place canon 12 1
771 place canon 12 -1
922 place archer 10 0
2958 upgrade 8 1
3671 upgrade 8 -1
7015 upgrade 8 1
7217 place archer 9 1
7588 place archer 9 -1
)";

    void Usage()
    {
        std::fprintf(stderr, "usage: MatchRun [--seed N] [--portals 1-255] [--waves 3|5|10|20|21] [--script FILE] "
                             "[--fps N] [--jitter] [--speed 1|2|3|10] [--seconds T] [--targets KIND=PRIORITY,...] "
                             "[--record FILE]\n"
                             "       MatchRun --replay FILE\n");
    }

    bool ParseInt(const char* text, long long min, long long max, long long& out)
    {
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(text, &end, 10);
        if (errno != 0 || end == text || *end != '\0' || value < min || value > max)
            return false;
        out = value;
        return true;
    }

    bool ParseFloat(const char* text, double min, double max, double& out)
    {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text || *end != '\0' || !(value >= min && value <= max))
            return false;
        out = value;
        return true;
    }

    // "archer=first,canon=strongest": a priority per tower kind (Nearest for a kind not named).
    bool ParseTargets(const char* text, int (&byKind)[TowerKindCount])
    {
        for (int& priority : byKind)
            priority = TargetPriority::Nearest;
        std::string rest = text;
        while (!rest.empty())
        {
            const size_t comma = rest.find(',');
            const std::string item = rest.substr(0, comma);
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
            const size_t equals = item.find('=');
            if (equals == std::string::npos)
                return false;
            const std::string kindWord = item.substr(0, equals);
            const std::string priorityWord = item.substr(equals + 1);
            int kind = TowerKind::None;
            for (int k = TowerKind::None + 1; k < TowerKindCount; ++k)
                if (kindWord == TowerKinds[k].journalWord)
                    kind = k;
            int priority = -1;
            for (int p = 0; p < TargetPriorityCount; ++p)
                if (priorityWord == TargetPriorities[p].journalWord)
                    priority = p;
            if (kind == TowerKind::None || priority < 0)
                return false;
            byKind[kind] = priority;
        }
        return true;
    }

    void PrintState(const Match& match)
    {
        const GameWorld& world = match.GetWorld();
        std::printf("state=%016llx steps=%lld wave=%d coins=%g kills=%d lives=%d result=%s\n",
                    static_cast<unsigned long long>(match.StateHash()),
                    static_cast<long long>(match.GetStepCount()), world.wave, static_cast<double>(world.coins),
                    world.kills, world.ShownLives(), OutcomeName(match.GetOutcome()));
    }

    // The engines a match needs, with nothing to draw and nothing to hear.
    struct Headless
    {
        Headless()
            : resources(StartupResources()),
              match(&physics, &audio, &resources)
        {
        }
        PhysicsEngine physics;
        NullAudioEngine audio;
        Resources resources;
        Match match;
    };

    int Replay(const char* path)
    {
        std::string text;
        std::string why;
        Journal journal;
        if (!ReadTextFile(path, JournalLimits::MaxFileBytes, text, why) || !ParseJournal(text, journal, why))
        {
            std::fprintf(stderr, "MatchRun: %s: %s\n", path, why.c_str());
            return 1;
        }
        auto headless = std::make_unique<Headless>();
        const ReplayCheck check = ReplayJournal(journal, headless->match);
        PrintState(headless->match);
        if (!check.matches)
        {
            std::fprintf(stderr, "MatchRun: %s: %s\n", path, check.what.c_str());
            return 1;
        }
        return 0;
    }
}

int main(int argc, char** argv)
{
    long long seed = 1;
    long long portals = 16;
    long long waves = MatchLength::TwoWaves;
    long long fps = 60;
    long long speed = 1;
    double seconds = -1.0;
    bool jitter = false;
    const char* scriptPath = nullptr;
    const char* recordPath = nullptr;
    const char* replayPath = nullptr;
    bool withTargets = false;
    int targets[TowerKindCount] = {};

    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (std::strcmp(arg, "--jitter") == 0)
        {
            jitter = true;
            continue;
        }
        if (value == nullptr)
            ok = false;
        else if (std::strcmp(arg, "--seed") == 0)
            ok = ParseInt(value, 0, 4294967295LL, seed);
        else if (std::strcmp(arg, "--portals") == 0)
            ok = ParseInt(value, 1, 255, portals);
        else if (std::strcmp(arg, "--waves") == 0)
            ok = ParseInt(value, 1, MatchLength::Endless, waves) && FindMatchLength(static_cast<int>(waves)) != nullptr;
        else if (std::strcmp(arg, "--fps") == 0)
            ok = ParseInt(value, 1, 1000, fps);
        else if (std::strcmp(arg, "--speed") == 0)
            ok = ParseInt(value, 1, 10, speed) && (speed == 1 || speed == 2 || speed == 3 || speed == 10);
        else if (std::strcmp(arg, "--seconds") == 0)
            ok = ParseFloat(value, 0.0, JournalLimits::MaxStep / 60.0, seconds);
        else if (std::strcmp(arg, "--script") == 0)
            scriptPath = value;
        else if (std::strcmp(arg, "--targets") == 0)
            ok = withTargets = ParseTargets(value, targets);
        else if (std::strcmp(arg, "--record") == 0)
            recordPath = value;
        else if (std::strcmp(arg, "--replay") == 0)
            replayPath = value;
        else
            ok = false;
        if (!ok)
        {
            Usage();
            return 2;
        }
        ++i;
    }
    if (replayPath != nullptr)
    {
        // A journal carries its own settings and commands.
        if (argc != 3)
        {
            Usage();
            return 2;
        }
        return Replay(replayPath);
    }

    std::vector<TimedCommand> script;
    std::string why;
    if (scriptPath != nullptr)
    {
        std::string text;
        if (!ReadTextFile(scriptPath, MaxScriptBytes, text, why))
        {
            std::fprintf(stderr, "MatchRun: %s: %s\n", scriptPath, why.c_str());
            return 2;
        }
        if (!ParseScript(text, script, why))
        {
            std::fprintf(stderr, "MatchRun: %s: %s\n", scriptPath, why.c_str());
            return 2;
        }
    }
    else if (!ParseScript(DefaultScript, script, why))
    {
        std::fprintf(stderr, "MatchRun: default script: %s\n", why.c_str());
        return 2;
    }

    auto headless = std::make_unique<Headless>();
    Match& match = headless->match;
    match.Start(MatchSettings{static_cast<int>(waves), static_cast<int>(portals), static_cast<unsigned>(seed)});
    for (const TimedCommand& timed : script)
    {
        match.Schedule(timed.step, timed.command);
        if (withTargets && timed.command.type == PlayerCommand::Type::Place)
            match.Schedule(timed.step, PlayerCommand{PlayerCommand::Type::Target, 0, timed.command.cell, false,
                                                     targets[timed.command.kind]});
    }

    // Frames as the game runs them: the pacer decides how many steps each one holds.
    StepPacer pacer;
    pacer.SetSpeed(static_cast<int>(speed));
    // Without a length, the match runs to its end or three hours of match time.
    const double matchSeconds = seconds >= 0.0 ? seconds : 3.0 * 3600.0;
    const int64_t steps = static_cast<int64_t>(matchSeconds * 60.0 + 0.5);
    pacer.SetStepLimit(steps);

    const float frame = 1.0f / static_cast<float>(fps);
    std::mt19937 random(static_cast<uint32_t>(seed));
    std::uniform_real_distribution<float> spread(0.5f, 1.5f);
    while (match.GetOutcome() == MatchOutcome::Running && match.GetStepCount() < steps)
    {
        const float frameTime = jitter ? frame * spread(random) : frame;
        pacer.BeginFrame(frameTime);
        int stepsThisFrame = 0;
        while (pacer.TakeStep(stepsThisFrame, match.GetStepCount()) && match.Step())
            ++stepsThisFrame;
        pacer.EndFrame(frameTime, stepsThisFrame);
    }

    PrintState(match);
    if (recordPath != nullptr && WriteFileAtomically(recordPath, WriteJournal(match.FinishJournal()), &why) != FileWrite::Written)
    {
        std::fprintf(stderr, "MatchRun: cannot write %s: %s\n", recordPath, why.c_str());
        return 1;
    }
    return 0;
}
