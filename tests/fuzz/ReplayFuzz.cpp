// libFuzzer target for the replay list's reader: any bytes give a summary, playable exactly when
// the journal reader takes them, with a one-line reason otherwise and figures a row can show.

#include "Zorvigil/User/ReplayStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Zorva::ReplaySummary summary = Zorva::SummarizeReplay(text);

    Zorva::Journal journal;
    std::string why;
    if (summary.playable != Zorva::ParseJournal(text, journal, why))
        std::abort();
    if (!summary.playable && (summary.reason.empty() || summary.reason.find('\n') != std::string::npos))
        std::abort();
    if (summary.playable && (summary.portals < 0 || summary.portals > 8 || summary.waveReached < 0 ||
                             Zorva::DurationText(summary.steps).empty() ||
                             Zorva::MatchLengthText(summary.winCondition).empty()))
        std::abort();
    return 0;
}
