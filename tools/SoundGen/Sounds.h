#pragma once

#include "Synth.h"

#include <string>
#include <vector>

namespace SoundGen
{
    // One of the game's sounds as the generator designs it: mono at SampleRate, before levelling.
    struct SoundDesign
    {
        std::string fileName;
        Signal (*synthesize)();
        bool loop;           // music: levelled on its average, written as one seamless loop
        double targetDb;     // loudest 250 ms (effects) or whole-file (music) RMS, in dBFS
    };

    const std::vector<SoundDesign>& GameSounds();

    Signal SpaceDrone();
    Signal GameOverPhrase();
    Signal VictoryPhrase();
    Signal NextWaveAlarm();
    Signal ExplosionCrunch();
    Signal BuildThud();
    Signal SmallLaser();
    Signal UpgradeChime();

    // Loop length of the music, in samples: every component completes a whole number of cycles in it.
    int DroneLoopSamples();
}
