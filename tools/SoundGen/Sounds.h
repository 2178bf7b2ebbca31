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
        bool loop;         // music, written as one seamless loop
        double targetLufs; // EBU R128 loudness of the file (see Loudness.h)
    };

    // Effects all at one loudness, the music well under them; no file's true peak above PeakCeilingDb.
    constexpr double EffectLufs = -17.0;
    constexpr double MusicLufs = -25.0;
    constexpr double PeakCeilingDb = -1.0;

    const std::vector<SoundDesign>& GameSounds();

    Signal MatchMusic();
    Signal GameOverPhrase();
    Signal VictoryPhrase();
    Signal NextWaveAlarm();
    Signal ExplosionCrunch();
    Signal BuildThud();
    Signal SmallLaser();
    Signal UpgradeChime();

    // Length of the music's loop, in samples.
    int MusicLoopSamples();
}
