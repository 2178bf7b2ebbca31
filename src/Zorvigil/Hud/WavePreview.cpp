/*
 * Works out and words what the heads-up display says about the next wave. PreviewNextWave scans
 * the portals once. It adds up the ships still to spawn, counts the portals and takes the first
 * wave-timing portal as the timer; with no such portal the preview stays None. It then picks the
 * final-wave, after-field or countdown state. FormatWavePreview turns each state into one line and
 * leaves the text empty for None.
 */
#include "WavePreview.h"

#include "Zorvigil/Entities/MatchLengths.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Systems/PortalController.h"

#include <cmath>
#include <cstdio>

namespace Zorva
{
    WavePreview PreviewNextWave(GameWorld& world, int winCondition, bool bossSpawned)
    {
        WavePreview preview;
        const Portal* pTimer = nullptr;
        int remaining = 0;
        int portals = 0;
        for (Handle<Portal> portal : world.portals)
        {
            remaining += portal->shipsToSpawn;
            ++portals;
            // Only the first portal that times waves is read.
            if (pTimer == nullptr && portal->controlsWaves)
                pTimer = &*portal;
        }
        if (pTimer == nullptr)
            return preview;

        if (IsInFinalWave(winCondition, world.wave))
        {
            preview.state = bossSpawned ? WavePreview::BossHere : WavePreview::BossComing;
            preview.wave = world.wave;
            // In the final wave the count is what is still coming: ships on the field plus those
            // not yet released.
            preview.ships = world.ships.Count() + remaining;
            preview.portals = portals;
            return preview;
        }

        preview.wave = world.wave + 1;
        // The next wave's size is its number times ShipsPerWave: after wave 4 it is 5 *
        // ShipsPerWave.
        preview.ships = preview.wave * PortalController::ShipsPerWave;
        preview.portals = portals;
        preview.final = IsInFinalWave(winCondition, preview.wave);
        // The timer runs only while no ship is out; ships still to be released count as out.
        if (world.ships.Count() > 0 || remaining > 0)
        {
            preview.state = WavePreview::AfterField;
            preview.seconds = pTimer->waveInterval - pTimer->waveTimer;
            return preview;
        }
        preview.state = WavePreview::Countdown;
        preview.seconds = pTimer->waveInterval - pTimer->waveTimer;
        // Held at zero so the countdown never prints a negative time.
        if (preview.seconds < 0.0f)
            preview.seconds = 0.0f;
        return preview;
    }

    void FormatWavePreview(const WavePreview& p, char* text, size_t size)
    {
        // A zero size leaves the buffer untouched, without even a terminator.
        if (size == 0)
            return;
        text[0] = '\0';
        const char* portalWord = p.portals == 1 ? "portal" : "portals";
        const char* shipWord = p.ships == 1 ? "ship" : "ships";
        const char* name = p.final ? "Final wave" : "Next wave";
        const char* then = p.final ? ", then the boss" : "";
        switch (p.state)
        {
        case WavePreview::Countdown:
            std::snprintf(text, size, "%s in %d s: %d %s from %d %s%s", name,
                          static_cast<int>(std::ceil(p.seconds)), p.ships, shipWord, p.portals, portalWord, then);
            break;
        case WavePreview::AfterField:
            std::snprintf(text, size, "%s once the field is clear: %d %s from %d %s%s", name, p.ships, shipWord,
                          p.portals, portalWord, then);
            break;
        case WavePreview::BossComing:
            std::snprintf(text, size, "Final wave: the boss comes when at most %d ships are left", BossLeadIn);
            break;
        case WavePreview::BossHere:
            std::snprintf(text, size, "Final wave: the boss is here");
            break;
        default:
            break;
        }
    }
}
