// libFuzzer target for the journal and script reader: any bytes are refused or read, never
// crash it, whatever it reads writes back to a journal that reads the same, and what it says of
// a file it refuses is safe to print.

#include "Zorvigil/Match/Journal.h"

#include "ConsoleSafe.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;

    std::vector<Zorva::TimedCommand> script;
    if (!Zorva::ParseScript(text, script, why) && !ConsoleSafe(why))
        std::abort();

    Zorva::Journal journal;
    if (!Zorva::ParseJournal(text, journal, why))
    {
        if (!ConsoleSafe(why))
            std::abort();
        return 0;
    }
    const std::string written = Zorva::WriteJournal(journal);
    Zorva::Journal again;
    if (!Zorva::ParseJournal(written, again, why) || Zorva::WriteJournal(again) != written)
        std::abort();
    return 0;
}
