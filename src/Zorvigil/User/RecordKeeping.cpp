/*
 * Checks an ended match against the best for its length and places and, when a date is given,
 * against the day's best, both through the profile. Each new best logs one line and, if the replay
 * folder is known, copies the match's replay under the record's name. The two checks are
 * independent: a new match record does not affect the daily one.
 */
#include "RecordKeeping.h"

#include "ReplayStore.h"
#include "UserProfile.h"

#include "Engine/Core/Log.h"

namespace Zorva
{
    namespace
    {
        // "won with 87 lives in 3:12", "lost at wave 7", as the results screen says it.
        std::string PlayedText(const MatchRecord& played)
        {
            // A lost match is described by its wave alone; a won one by its lives left and its
            // time.
            if (!played.won)
                return "lost at wave " + std::to_string(played.wave);
            return "won with " + std::to_string(played.lives) + (played.lives == 1 ? " life in " : " lives in ") +
                   DurationText(played.steps);
        }
    }

    bool KeepMatchRecords(UserProfile& profile, ReplayStore& replays, const MatchSettings& settings,
                          const MatchRecord& played, const std::string& replayName, const std::string& dailyDate,
                          std::time_t now)
    {
        auto keepReplay = [&](const std::string& recordName, const std::string& what) {
            Log(nullptr, "Records: new best for %s: %s", what.c_str(), PlayedText(played).c_str());
            std::string why;
            // With no replay folder, the record stands without a replay and no error is logged. A
            // failed copy only logs an error; the record itself is still kept.
            if (!replays.GetFolder().empty() && !replays.KeepRecordReplay(replayName, recordName, why))
                LogError(nullptr, "Records: the replay of %s is not kept: %s", what.c_str(), why.c_str());
        };
        if (profile.SubmitMatchResult(settings, played, LocalRecordDate(now)))
            keepReplay(MatchRecordName(settings.winCondition, settings.portalLocations),
                       MatchLengthText(settings.winCondition) + ", " + PortalPlacesText(settings.portalLocations));
        // An empty date skips the daily check, so the function returns false for every match that
        // is not a daily challenge.
        const bool dailyIsNew = !dailyDate.empty() && profile.SubmitDailyResult(dailyDate, played);
        if (dailyIsNew)
            keepReplay(DailyRecordName(dailyDate), "the daily challenge " + dailyDate);
        return dailyIsNew;
    }
}
