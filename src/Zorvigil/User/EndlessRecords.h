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

        // "endless_best_wave <portals> <wave>" lines. A damaged file leaves no records and says why
        // in `error`; lines with an unknown first word are skipped.
        FileLoad Load(const std::string& path, std::string* error);
        bool Save(const std::string& path, std::string* error) const;

    private:
        int m_bestWave[MaxPortals + 1] = {};
    };
}
