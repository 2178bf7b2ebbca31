#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SoundGen
{
    // Encodes 16-bit PCM (interleaved when there is more than one channel) as Ogg Vorbis, VBR at the
    // given quality (-0.1 to 1.0). The stream serial is derived from the file name, so the same
    // input always gives the same bytes. Prints a line and returns false on failure.
    bool WriteOggVorbis(const std::string& path, const std::vector<int16_t>& pcm, int channels, int sampleRate,
                        float quality);
}
