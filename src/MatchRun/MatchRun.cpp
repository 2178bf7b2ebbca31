// MatchRun: plays one scripted match headless (no window, GPU or sound) and prints its end
// state. The same seed, script and match length give the same last line at any --fps,
// with or without --jitter, at any --speed: that is how balance and determinism are
// checked without a display.
//
//   MatchRun [--seed N] [--portals MASK] [--waves N] [--script FILE] [--fps N] [--jitter]
//            [--speed 1|2|3|10] [--seconds T]
//
// A script holds one command a line, "STEP COMMAND ARGUMENTS", applied at the start of that
// step (60 steps are one second of match time); '#' starts a comment:
//   0 place archer 12 1 shift     build (shift: stay in placement mode while affordable)
//   0 buy canon                   enter placement mode
//   900 upgrade 12 1 | sell 12 1 | select 12 1 | deselect | cancel

#include "MatchDriver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Zorva;
using Zorva::Test::MatchDriver;
using Zorva::Test::MatchOutcome;

namespace
{
    struct ScriptLine
    {
        int64_t step;
        PlayerCommand command;
    };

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
        std::fprintf(stderr, "usage: MatchRun [--seed N] [--portals 1-255] [--waves N] [--script FILE] [--fps N] "
                             "[--jitter] [--speed 1|2|3|10] [--seconds T]\n");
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

    int KindByName(const std::string& name)
    {
        if (name == "archer")
            return TowerKind::Archer;
        if (name == "canon")
            return TowerKind::Canon;
        return 0;
    }

    // False with a message naming the line for anything it cannot read.
    bool ParseScript(std::istream& in, const char* source, std::vector<ScriptLine>& out)
    {
        std::string line;
        int number = 0;
        while (std::getline(in, line))
        {
            ++number;
            const size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.erase(hash);
            std::istringstream words(line);
            std::string stepText;
            if (!(words >> stepText))
                continue;
            long long step = 0;
            std::string verb;
            bool ok = ParseInt(stepText.c_str(), 0, 1000000000, step) && static_cast<bool>(words >> verb);
            PlayerCommand command;
            using Type = PlayerCommand::Type;
            if (ok && (verb == "buy" || verb == "place"))
            {
                std::string kind;
                ok = static_cast<bool>(words >> kind) && KindByName(kind) != 0;
                command.kind = ok ? KindByName(kind) : 0;
                command.type = verb == "buy" ? Type::Buy : Type::Place;
                if (ok && verb == "place")
                {
                    ok = static_cast<bool>(words >> command.cell.x >> command.cell.y);
                    std::string shift;
                    if (ok && (words >> shift))
                        ok = shift == "shift";
                    command.keepPlacing = shift == "shift";
                }
            }
            else if (ok && (verb == "sell" || verb == "upgrade" || verb == "select"))
            {
                command.type = verb == "sell" ? Type::Sell : verb == "upgrade" ? Type::Upgrade : Type::Select;
                ok = static_cast<bool>(words >> command.cell.x >> command.cell.y);
            }
            else if (ok && (verb == "deselect" || verb == "cancel"))
            {
                command.type = verb == "deselect" ? Type::Deselect : Type::Cancel;
            }
            else
            {
                ok = false;
            }
            std::string extra;
            if (!ok || (words >> extra))
            {
                std::fprintf(stderr, "MatchRun: %s line %d: cannot read \"%s\"\n", source, number, line.c_str());
                return false;
            }
            out.push_back(ScriptLine{step, command});
        }
        return true;
    }

    const char* ResultName(MatchOutcome outcome)
    {
        switch (outcome)
        {
        case MatchOutcome::Won:
            return "won";
        case MatchOutcome::Lost:
            return "lost";
        default:
            return "running";
        }
    }
}

int main(int argc, char** argv)
{
    long long seed = 1;
    long long portals = 16;
    long long waves = 3;
    long long fps = 60;
    long long speed = 1;
    double seconds = -1.0;
    bool jitter = false;
    const char* scriptPath = nullptr;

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
            ok = ParseInt(value, 1, GameLayer::EndlessMode, waves);
        else if (std::strcmp(arg, "--fps") == 0)
            ok = ParseInt(value, 1, 1000, fps);
        else if (std::strcmp(arg, "--speed") == 0)
            ok = ParseInt(value, 1, 10, speed) && (speed == 1 || speed == 2 || speed == 3 || speed == 10);
        else if (std::strcmp(arg, "--seconds") == 0)
            ok = ParseFloat(value, 0.0, 1.0e6, seconds);
        else if (std::strcmp(arg, "--script") == 0)
            scriptPath = value;
        else
            ok = false;
        if (!ok)
        {
            Usage();
            return 2;
        }
        ++i;
    }

    std::vector<ScriptLine> script;
    if (scriptPath != nullptr)
    {
        std::ifstream file(scriptPath);
        if (!file)
        {
            std::fprintf(stderr, "MatchRun: cannot open script %s\n", scriptPath);
            Usage();
            return 2;
        }
        if (!ParseScript(file, scriptPath, script))
            return 2;
    }
    else
    {
        std::istringstream text(DefaultScript);
        if (!ParseScript(text, "default script", script))
            return 2;
    }

    MatchDriver driver;
    driver.Start(static_cast<unsigned>(seed), static_cast<int>(waves), static_cast<int>(portals));
    GameLayer& layer = driver.Layer();
    for (const ScriptLine& line : script)
        layer.Schedule(line.step, line.command);
    layer.SetSpeed(static_cast<int>(speed));
    // Without a length, the match runs to its end or three hours of match time.
    const double matchSeconds = seconds >= 0.0 ? seconds : 3.0 * 3600.0;
    const int64_t steps = static_cast<int64_t>(matchSeconds * 60.0 + 0.5);
    layer.SetStepLimit(steps);

    const float frame = 1.0f / static_cast<float>(fps);
    std::mt19937 random(static_cast<uint32_t>(seed));
    std::uniform_real_distribution<float> spread(0.5f, 1.5f);
    while (driver.Outcome() == MatchOutcome::Running && layer.GetStepCount() < steps)
        driver.Frame(jitter ? frame * spread(random) : frame);

    GameWorld& world = driver.World();
    std::printf("state=%016llx steps=%lld wave=%d coins=%g kills=%d lives=%d result=%s\n",
                static_cast<unsigned long long>(driver.SimulationHash()), static_cast<long long>(layer.GetStepCount()),
                world.wave, static_cast<double>(world.coins), world.kills, world.lives, ResultName(driver.Outcome()));
    return 0;
}
