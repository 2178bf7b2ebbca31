// Soak driver (not a test; scripts/soak.sh runs it in the sanitizer build): endless matches on all
// eight portals with an automatic defence, for a number of wall-clock minutes, printing the resident
// memory once a minute. A lost match is finished and a new one started, so the reset paths run too.
// Usage: MatchSoak [minutes, default 20]

#include "MatchDriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace
{
    using namespace Zorva;
    using Zorva::Test::MatchDriver;
    
    constexpr int AllPortals = 0xFF;

    long ResidentKilobytes()
    {
        long pages = 0;
        long resident = 0;
        std::FILE* file = std::fopen("/proc/self/statm", "r");
        if (!file)
            return -1;
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = -1;
        std::fclose(file);
        return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
    }

    // Rings of cells around the core, nearest first: where the automatic defence builds.
    std::vector<GridCell> DefenceCells()
    {
        std::vector<GridCell> cells;
        for (int ring = 2; ring <= 9; ++ring)
            for (int x = -ring; x <= ring; ++x)
                for (int z = -ring; z <= ring; ++z)
                    if (std::abs(x) == ring || std::abs(z) == ring)
                        cells.push_back(GridCell{x, z});
        return cells;
    }

    // Buys the next tower it can afford on the next free cell, alternating kinds, and upgrades
    // the built ones once the coins pile up.
    void Defend(MatchDriver& driver, const std::vector<GridCell>& cells, std::vector<GridCell>& built)
    {
        int kind = built.size() % 3 == 2 ? TowerKind::Canon : TowerKind::Archer;
        for (const GridCell& cell : cells)
        {
            if (driver.BuyTower(kind, cell))
            {
                built.push_back(cell);
                return;
            }
            if (driver.World().coins < 10.0f)
                break;
        }
        for (const GridCell& cell : built)
            if (driver.UpgradeTower(cell))
                return;
    }
}

int main(int argc, char** argv)
{
    const double minutes = argc > 1 ? std::atof(argv[1]) : 20.0;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double, std::ratio<60>>(minutes);
    auto nextReport = start;

    const std::vector<GridCell> cells = DefenceCells();
    std::vector<GridCell> built;
    unsigned seed = 1;
    int matches = 0;
    int highestWave = 0;
    long firstResident = -1;

    MatchDriver driver;
    driver.Start(seed, MatchLength::Endless, AllPortals);
    for (int minute = 0;; )
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextReport)
        {
            long resident = ResidentKilobytes();
            if (minute == 1)
                firstResident = resident; // after the first match has grown its pools and caches
            std::printf("soak: minute %d, resident %ld kB, matches ended %d, wave %d (highest %d), ships %d, "
                        "towers %d, match time %.0f s\n",
                        minute, resident, matches, driver.World().wave, highestWave, driver.World().ships.Count(),
                        driver.World().towers.Count(), double(driver.Time()));
            std::fflush(stdout);
            // The recording audio double keeps every play; the game does not.
            driver.Audio().played.clear();
            driver.Audio().stopped.clear();
            ++minute;
            nextReport = start + std::chrono::minutes(minute);
        }
        if (now >= end)
            break;

        for (int frame = 0; frame < 60; ++frame)
            driver.Step();
        Defend(driver, cells, built);

        MatchOutcome outcome = driver.Outcome();
        if (driver.IsPaused())
            driver.Resume();
        else if (outcome != MatchOutcome::Running)
        {
            highestWave = std::max(highestWave, driver.Finish().maxWave);
            ++matches;
            built.clear();
            driver.Start(++seed, MatchLength::Endless, AllPortals);
        }
    }
    long resident = ResidentKilobytes();
    std::printf("soak: done after %.1f minutes: %d matches ended, highest wave %d, resident %ld kB (%+ld kB since "
                "minute 1)\n",
                minutes, matches, highestWave, resident, firstResident < 0 ? 0 : resident - firstResident);
    return 0;
}
