#include "EndlessRecords.h"

#include <sstream>

namespace Zorva
{
    int EndlessRecords::GetBestWave(int portals) const
    {
        return portals >= 1 && portals <= MaxPortals ? m_bestWave[portals] : 0;
    }

    bool EndlessRecords::Submit(int portals, int wave)
    {
        if (portals < 1 || portals > MaxPortals || wave <= m_bestWave[portals])
            return false;
        m_bestWave[portals] = wave;
        return true;
    }

    FileLoad EndlessRecords::Load(const std::string& path, std::string* error)
    {
        *this = EndlessRecords();
        std::string text;
        const FileLoad read = ReadWholeFile(path, &text, error);
        if (read != FileLoad::Loaded)
            return read;

        EndlessRecords loaded;
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line))
        {
            ++number;
            std::istringstream words(line.substr(0, line.find('#')));
            std::string word;
            if (!(words >> word) || word != "endless_best_wave")
                continue;
            int portals = 0;
            int wave = 0;
            std::string rest;
            if (!(words >> portals >> wave) || (words >> rest) || portals < 1 || portals > MaxPortals || wave < 0)
            {
                *error = path + ": line " + std::to_string(number) + " is damaged";
                return FileLoad::Damaged;
            }
            loaded.m_bestWave[portals] = wave;
        }
        *this = loaded;
        return FileLoad::Loaded;
    }

    bool EndlessRecords::Save(const std::string& path, std::string* error) const
    {
        std::string text = "# Zorvigil records: endless_best_wave <active portals> <best wave>\n";
        for (int portals = 1; portals <= MaxPortals; ++portals)
        {
            if (m_bestWave[portals] > 0)
                text += "endless_best_wave " + std::to_string(portals) + " " + std::to_string(m_bestWave[portals]) + "\n";
        }
        return WriteFileAtomically(path, text, error);
    }
}
