#pragma once

#include "UserSettings.h"

#include <string>

namespace Zorva
{
    // The best wave reached in endless mode for each number of active portals (1 to 8).
    class EndlessRecords
    {
    public:
        static constexpr int MaxPortals = 8;

        // 0 when no endless match with that many portals has been played.
        int GetBestWave(int portals) const;
        // Keeps `wave` if it beats the record for `portals`; true when it did.
        bool Submit(int portals, int wave);

        // "endless_best_wave <portals> <wave>" lines. A damaged line is skipped and named in
        // `error` (Partly), the others are read; lines with an unknown first word are skipped here
        // and kept by Save. A file that cannot be read leaves no records (Damaged).
        FileLoad Load(const std::string& path, std::string* error);
        FileWrite Save(const std::string& path, std::string* why) const;

    private:
        int m_bestWave[MaxPortals + 1] = {};
    };
}
