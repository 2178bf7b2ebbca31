/*
 * Keeps one best wave for each count of active portals, in a table indexed directly by that count,
 * so slot 0 is never used and stays 0. Submit raises a slot only on a strictly higher wave. Load
 * rebuilds the table from the records file. Save writes the table back and appends the file's
 * lines of other keys.
 */
#include "EndlessRecords.h"

#include "KeyValueLines.h"

#include <algorithm>
#include <sstream>

namespace Zorva
{
    namespace
    {
        constexpr const char* WaveKey = "endless_best_wave";
    }

    int EndlessRecords::GetBestWave(int portals) const
    {
        // A count outside 1 to MaxPortals reads as 0, the same as a count never played, so callers
        // need no range check of their own.
        return portals >= 1 && portals <= MaxPortals ? m_bestWave[portals] : 0;
    }

    bool EndlessRecords::Submit(int portals, int wave)
    {
        // Equal waves are refused, so submitting wave 12 twice for one count returns true and then
        // false.
        if (portals < 1 || portals > MaxPortals || wave <= m_bestWave[portals])
            return false;
        m_bestWave[portals] = wave;
        return true;
    }

    FileLoad EndlessRecords::Load(const std::string& path, std::string* error)
    {
        *this = EndlessRecords();
        KeyValueFile file;
        // On Missing or Damaged the table is already empty, because *this was cleared just above.
        if (const FileLoad read = file.Read(path, KeySeparator::Blank, error); read != FileLoad::Loaded)
            return read;

        // Lines are read into a fresh table that replaces *this only once every line has been gone
        // through.
        EndlessRecords loaded;
        for (const KeyValueLine& line : file.Lines())
        {
            if (line.section || (!line.key.empty() && line.key != WaveKey))
                continue; // a newer version's records: kept by Save, not read
            std::istringstream words(line.value);
            int portals = 0;
            int wave = 0;
            std::string rest;
            // If "words >> rest" succeeds, the line has an extra word, and that makes it damaged.
            // A count out of range, a negative wave, or a line the parser left without a key is
            // damaged too.
            if (line.key.empty() || !(words >> portals >> wave) || (words >> rest) || portals < 1 ||
                portals > MaxPortals || wave < 0)
            {
                file.Damaged(line);
                continue;
            }
            // Two lines for one count keep the higher wave: "3 9" followed by "3 14" leaves 14.
            loaded.m_bestWave[portals] = std::max(loaded.m_bestWave[portals], wave);
        }
        *this = loaded;
        return file.Result(error);
    }

    FileWrite EndlessRecords::Save(const std::string& path, std::string* why) const
    {
        std::string text = "# Zorvigil records: endless_best_wave <active portals> <best wave>\n";
        for (int portals = 1; portals <= MaxPortals; ++portals)
        {
            // Counts still at 0 are not written, so an unplayed count leaves no line in the file.
            if (m_bestWave[portals] > 0)
                text += "endless_best_wave " + std::to_string(portals) + " " + std::to_string(m_bestWave[portals]) + "\n";
        }
        // The file's lines whose keys are not the wave key follow the new records. Old wave lines
        // are dropped because the table now holds their values.
        text += LinesToCarry(path, KeySeparator::Blank, [](const std::string& key) { return key == WaveKey; });
        return WriteFileAtomically(path, text, why);
    }
}
