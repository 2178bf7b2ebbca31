// The main menu's "Continue": the kept match found, described and restored paused.

#include "GameLayer.h"

#include "Engine/Core/Log.h"

#include <chrono>
#include <cinttypes>

namespace Zorva
{
    namespace
    {
        // The file as it stands; false (and nothing said) when there is none.
        bool ReadSavedMatch(const std::string& path, SavedMatch& saved, std::string& why, bool& missing)
        {
            missing = false;
            std::string bytes;
            if (!ReadTextFile(path.c_str(), SavedMatchLimits::MaxFileBytes, bytes, why))
            {
                missing = why == "no such file";
                return false;
            }
            return ParseSavedMatch(bytes, saved, why);
        }

        void SetAside(const std::string& path, const std::string& why)
        {
            std::string moved;
            std::string moveWhy;
            if (SetAsideSavedMatch(path, moved, moveWhy))
                LogError(nullptr, "Saved match: %s cannot be continued (%s); kept as %s", path.c_str(), why.c_str(),
                         moved.c_str());
            else
                LogError(nullptr, "Saved match: %s cannot be continued (%s) nor set aside (%s)", path.c_str(),
                         why.c_str(), moveWhy.c_str());
        }
    }

    bool GameLayer::FindSavedMatch(SavedMatchSummary& out)
    {
        const std::string& path = m_keeper.GetPath();
        if (path.empty())
            return false;
        m_keeper.Flush(); // the save made on leaving the match
        SavedMatch saved;
        std::string why;
        bool missing = false;
        if (!ReadSavedMatch(path, saved, why, missing))
        {
            if (!missing)
                SetAside(path, why);
            return false;
        }
        out.winCondition = saved.journal.settings.winCondition;
        out.portals = __builtin_popcount(static_cast<unsigned>(saved.journal.settings.portalLocations));
        out.wave = saved.WaveReached();
        out.steps = saved.SavedStep();
        return true;
    }

    bool GameLayer::ContinueSavedMatch()
    {
        const std::string& path = m_keeper.GetPath();
        if (path.empty())
            return false;
        const auto start = std::chrono::steady_clock::now();
        m_keeper.Flush();
        SavedMatch saved;
        std::string why;
        bool missing = false;
        Reset();
        if (!ReadSavedMatch(path, saved, why, missing) || !RestoreSavedMatch(saved, m_match, why))
        {
            if (missing)
                LogError(nullptr, "Saved match: %s is gone", path.c_str());
            else
                SetAside(path, why);
            return false;
        }
        m_keeper.Adopt(saved, m_match);
        // The camera's matrices, for the frozen match behind the pause menu (no step moves it);
        // the restored match is drawn at its last step.
        m_cameraController.UpdateCamera(0.0f);
        m_stepFraction = 1.0f;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        Log(nullptr, "Continued the match at step %" PRId64 " (wave %d, state=%016" PRIx64 ") in %.0f ms",
            m_match.GetStepCount(), m_world.wave, m_match.StateHash(), ms);
        return true;
    }
}
