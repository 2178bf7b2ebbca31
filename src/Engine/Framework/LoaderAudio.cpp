#include "Loader.h"

#include <cstdio>

namespace Zorva
{
    // Placeholder until the Ogg loader lands.
    bool Loader::LoadAudio(const char*, AudioEngine*, uint32_t*)
    {
        std::fprintf(stderr, "Failed to load audio file.\n");
        return false;
    }
}
