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
                // Only this exact reason counts as a missing file; any other read failure leaves
                // missing false, so the caller sets the file aside.
                missing = why == "no such file";
                return false;
            }
            // A file that reads but fails to parse also leaves missing false.
            return ParseSavedMatch(bytes, saved, why);
        }

        // Moves a file that cannot be continued out of the way and logs why, naming where it went
        // or why the move failed too.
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
        // An empty path means no match is kept, so there is nothing to find.
        if (path.empty())
            return false;
        m_keeper.Flush(); // the save made on leaving the match
        SavedMatch saved;
        std::string why;
        bool missing = false;
        if (!ReadSavedMatch(path, saved, why, missing))
        {
            // An absent file is no error; anything else unreadable is set aside and logged.
            if (!missing)
                SetAside(path, why);
            return false;
        }
        out.winCondition = saved.journal.settings.winCondition;
        // The portal count is the number of set bits in the location mask: 0b101 gives 2.
        out.portals = __builtin_popcount(static_cast<unsigned>(saved.journal.settings.portalLocations));
        out.wave = saved.WaveReached();
        out.steps = saved.SavedStep();
        return true;
    }

    bool GameLayer::BeginContinue()
    {
        const std::string& path = m_keeper.GetPath();
        if (path.empty())
            return false;
        // Taken before the flush and the read, so the logged time covers the whole restore.
        m_continueStart = std::chrono::steady_clock::now();
        m_keeper.Flush();
        m_continuing = SavedMatch{};
        std::string why;
        bool missing = false;
        // Reset before the read, so the restore starts from a fresh match.
        Reset();
        // A read failure and a restore that refuses to begin both end here; m_continuing is
        // cleared so no partly read match lingers.
        if (!ReadSavedMatch(path, m_continuing, why, missing) || !m_restore.Begin(m_continuing, m_match, why))
        {
            if (missing)
                LogError(nullptr, "Saved match: %s is gone", path.c_str());
            else
                SetAside(path, why);
            m_continuing = SavedMatch{};
            return false;
        }
        return true;
    }

    SavedMatchOffer::Progress GameLayer::ContinueFor(double milliseconds, float& fraction)
    {
        using Clock = std::chrono::steady_clock;
        // The slice's deadline: Advance gets a predicate that stays true until then, e.g. 16.0 ms
        // from now.
        const Clock::time_point until =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(milliseconds));
        std::string why;
        const SavedMatchRestore::Progress progress = m_restore.Advance(m_match, [&] { return Clock::now() < until; }, why);
        // Fraction is set on every return, failure included.
        fraction = m_restore.Fraction(m_match);
        if (progress == SavedMatchRestore::Progress::Playing)
            return Progress::Playing;
        if (progress == SavedMatchRestore::Progress::Failed)
        {
            SetAside(m_keeper.GetPath(), why);
            m_continuing = SavedMatch{};
            return Progress::Failed;
        }
        // Once done, the keeper takes over the restored match before the saved copy is dropped.
        m_keeper.Adopt(m_continuing, m_match);
        m_continuing = SavedMatch{};
        // The camera's matrices, for the frozen match behind the pause menu (no step moves it);
        // the restored match is drawn at its last step.
        m_cameraController.UpdateCamera(0.0f);
        m_stepFraction = 1.0f;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - m_continueStart).count();
        Log(nullptr, "Continued the match at step %" PRId64 " (wave %d, state=%016" PRIx64 ") in %.0f ms",
            m_match.GetStepCount(), m_world.wave, m_match.StateHash(), ms);
        return Progress::Done;
    }

    // Slices of 1000 ms each until the restore stops playing; true only when it finished.
    bool GameLayer::ContinueSavedMatch()
    {
        if (!BeginContinue())
            return false;
        float fraction = 0.0f;
        Progress progress = Progress::Playing;
        while (progress == Progress::Playing)
            progress = ContinueFor(1000.0, fraction);
        return progress == Progress::Done;
    }
}
