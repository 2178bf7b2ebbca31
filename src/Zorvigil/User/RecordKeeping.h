#pragma once

#include "MatchRecords.h"

#include <ctime>
#include <string>

namespace Zorva
{
    class ReplayStore;
    class UserProfile;

    // An ended match's result against the best of its length and portal places (and of its day,
    // for the daily challenge: `dailyDate`, empty for any other match). A new record takes the
    // match's replay (`replayName` in `replays`, empty when it was not kept) as its own; each new
    // record is one console line. True when the day's best is new.
    bool KeepMatchRecords(UserProfile& profile, ReplayStore& replays, const MatchSettings& settings,
                          const MatchRecord& played, const std::string& replayName, const std::string& dailyDate,
                          std::time_t now);
}
