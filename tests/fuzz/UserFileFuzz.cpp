// libFuzzer target: any bytes as settings.ini and as records.txt (its endless, daily and match
// records), the two files a player may edit.
// Reading must return cleanly with every setting in range and every key and button binding
// bindable and held once, and a save must always write a file
// that reads back whole (no damaged line), with the same values, and that a second save leaves
// byte for byte as it is: what a rewrite carries over never grows or turns into damage. What the
// reader reports is safe to print.
#include "Zorvigil/User/DailyRecords.h"
#include "Zorvigil/User/EndlessRecords.h"
#include "Zorvigil/User/MatchRecords.h"
#include "Zorvigil/User/UserSettings.h"

#include "ConsoleSafe.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace
{
    std::string Slurp(const std::string& path)
    {
        std::string text;
        std::string error;
        if (Zorva::ReadWholeFile(path, &text, &error) != Zorva::FileLoad::Loaded)
            __builtin_trap();
        return text;
    }

    void Put(const std::string& path, const uint8_t* data, size_t size)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size))
            __builtin_trap();
        std::fclose(file);
    }

    // The bytes as records of one kind: read cleanly, saved, read back whole and equal, and a
    // second save leaves the file as it was.
    template <typename TRecords, typename TSame>
    void RoundTrip(const std::string& path, const uint8_t* data, size_t size, TSame same)
    {
        Put(path, data, size);
        TRecords records;
        std::string error;
        const Zorva::FileLoad load = records.Load(path, &error);
        if ((load != Zorva::FileLoad::Loaded && load != Zorva::FileLoad::Partly) || !ConsoleSafe(error))
            __builtin_trap();
        if (records.Save(path, &error) != Zorva::FileWrite::Written)
            __builtin_trap();
        const std::string saved = Slurp(path);
        TRecords reread;
        if (reread.Load(path, &error) != Zorva::FileLoad::Loaded || !same(records, reread))
            __builtin_trap();
        if (reread.Save(path, &error) != Zorva::FileWrite::Written || Slurp(path) != saved)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = [] {
        char folder[] = "/tmp/zorvigil-userfuzz.XXXXXX";
        if (!mkdtemp(folder))
            __builtin_trap();
        return std::string(folder);
    }();
    const std::string settingsPath = dir + "/settings.ini";
    const std::string recordsPath = dir + "/records.txt";

    Put(settingsPath, data, size);
    Zorva::UserSettings settings;
    std::string error;
    const Zorva::FileLoad load = Zorva::LoadUserSettings(settingsPath, &settings, &error);
    if ((load != Zorva::FileLoad::Loaded && load != Zorva::FileLoad::Partly) || !ConsoleSafe(error))
        __builtin_trap();
    if (settings.musicVolume < 0 || settings.musicVolume > 100 || settings.effectsVolume < 0 ||
        settings.effectsVolume > 100 || settings.uiScalePercent < 0 || settings.uiScalePercent > 300 ||
        (settings.uiScalePercent != 0 && settings.uiScalePercent < 50) ||
        static_cast<int>(settings.colourVision) < 0 || static_cast<int>(settings.colourVision) >= Zorva::ColourVisionCount ||
        settings.hintsSeen < 0 || settings.hintsSeen > 0xFFFF)
        __builtin_trap();
    // Every binding read is one the menu could have made: bindable, and held by one action only.
    for (int i = 0; i < Zorva::ControlActionCount; ++i)
    {
        const auto action = static_cast<Zorva::ControlAction>(i);
        const Zorva::Binding& binding = settings.controls.Get(action);
        if (!Zorva::IsBindableKey(binding.key) || !Zorva::IsBindablePad(binding.pad) ||
            settings.controls.KeyOwner(binding.key, action) != Zorva::ControlAction::Count ||
            settings.controls.PadOwner(binding.pad, action) != Zorva::ControlAction::Count)
            __builtin_trap();
    }
    if (Zorva::SaveUserSettings(settingsPath, settings, &error) != Zorva::FileWrite::Written)
        __builtin_trap();
    const std::string saved = Slurp(settingsPath);
    Zorva::UserSettings again;
    if (Zorva::LoadUserSettings(settingsPath, &again, &error) != Zorva::FileLoad::Loaded || !(again == settings))
        __builtin_trap();
    if (Zorva::SaveUserSettings(settingsPath, again, &error) != Zorva::FileWrite::Written || Slurp(settingsPath) != saved)
        __builtin_trap();

    Put(recordsPath, data, size);
    Zorva::EndlessRecords records;
    const Zorva::FileLoad recordsLoad = records.Load(recordsPath, &error);
    if ((recordsLoad != Zorva::FileLoad::Loaded && recordsLoad != Zorva::FileLoad::Partly) || !ConsoleSafe(error))
        __builtin_trap();
    if (records.Save(recordsPath, &error) != Zorva::FileWrite::Written)
        __builtin_trap();
    const std::string savedRecords = Slurp(recordsPath);
    Zorva::EndlessRecords reread;
    if (reread.Load(recordsPath, &error) != Zorva::FileLoad::Loaded)
        __builtin_trap();
    for (int portals = 0; portals <= Zorva::EndlessRecords::MaxPortals + 1; ++portals)
        if (reread.GetBestWave(portals) != records.GetBestWave(portals) || records.GetBestWave(portals) < 0)
            __builtin_trap();
    if (reread.Save(recordsPath, &error) != Zorva::FileWrite::Written || Slurp(recordsPath) != savedRecords)
        __builtin_trap();

    // The daily and the match records share the file: each reads its own lines, and a save
    // keeps everything the others read.
    RoundTrip<Zorva::DailyRecords>(recordsPath, data, size, [](const Zorva::DailyRecords& a, const Zorva::DailyRecords& b) {
        if (a.All().size() > Zorva::DailyRecords::MaxDays || a.All().size() != b.All().size())
            return false;
        for (const auto& [date, record] : a.All())
        {
            const Zorva::MatchRecord* pOther = b.Get(date);
            if (!pOther || pOther->won != record.won || pOther->wave != record.wave || pOther->lives != record.lives ||
                pOther->steps != record.steps || record.wave < 0 || record.lives < 0 || record.steps < 0)
                return false;
        }
        return true;
    });
    RoundTrip<Zorva::MatchRecords>(recordsPath, data, size, [](const Zorva::MatchRecords& a, const Zorva::MatchRecords& b) {
        if (a.All().size() > 5 * 255 || a.All().size() != b.All().size())
            return false;
        for (const auto& [key, entry] : a.All())
        {
            const Zorva::MatchRecords::Entry* pOther = b.Get(key.first, key.second);
            if (!pOther || pOther->date != entry.date || !Zorva::IsRecordDate(entry.date) ||
                pOther->record.won != entry.record.won || pOther->record.wave != entry.record.wave ||
                pOther->record.lives != entry.record.lives || pOther->record.steps != entry.record.steps ||
                entry.record.wave < 0 || entry.record.lives < 0 || entry.record.steps < 0)
                return false;
        }
        return true;
    });
    return 0;
}
