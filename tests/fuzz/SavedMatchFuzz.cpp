// libFuzzer target for the saved-match reader: any bytes are refused or read, never crash it;
// what reads is restored (its keyframe loaded and the tail played, at most the keeper's keyframe
// interval and a second) or refused with one line, safe to print. A second input form feeds the
// bytes to the snapshot loader alone.

#include "Zorvigil/Match/Match.h"
#include "Zorvigil/Match/SavedMatch.h"
#include "Zorvigil/Entities/Resources.h"

#include "Engine/NullAudioEngine.h"
#include "Engine/Physics/PhysicsEngine.h"

#include "ConsoleSafe.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
    struct Headless
    {
        Headless() : resources(Zorva::StartupResources()), match(&physics, &audio, &resources) {}
        Zorva::PhysicsEngine physics;
        Zorva::NullAudioEngine audio;
        Zorva::Resources resources;
        Zorva::Match match;
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Headless* pHeadless = new Headless();
    Zorva::Match& match = pHeadless->match;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;

    if (match.LoadSnapshot(bytes, why))
    {
        for (int i = 0; i < 5; ++i)
            match.Step();
    }
    else if (why.empty() || why.find('\n') != std::string::npos)
    {
        std::abort();
    }

    Zorva::SavedMatch saved;
    if (!Zorva::ParseSavedMatch(bytes, saved, why))
    {
        if (why.empty() || why.find('\n') != std::string::npos || !ConsoleSafe(why))
            std::abort();
        return 0;
    }
    if (!Zorva::RestoreSavedMatch(saved, match, why) && (why.empty() || match.GetStepCount() != 0 || !ConsoleSafe(why)))
        std::abort();
    return 0;
}
