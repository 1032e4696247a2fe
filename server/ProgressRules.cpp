#include "server/ProgressRules.h"

#include <algorithm>
#include <ctime>

namespace velmora::server {

std::string FormatUtc(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

bool PlausibleAvatar(const ProgressRules& rules, int gender, int avatar) {
    return (gender == 1 || gender == 2) && avatar >= 0 && avatar <= rules.maxAvatar;
}

std::string ImplausibleProgress(const ProgressRules& rules, const Account& before,
                                const Progress& after, const std::string& now) {
    if (after.world < 1 || after.world > rules.maxWorld)
        return "world " + std::to_string(after.world) + " does not exist";
    if (after.level < 0 || after.level >= rules.levelsPerWorld)
        return "level " + std::to_string(after.level) + " does not exist";
    if (after.transitions < 0 || after.transitions > rules.maxTransitions)
        return "transitions " + std::to_string(after.transitions) + " out of range";
    if (after.money < 0)
        return "negative money";
    // The text form orders as the time does; a day covers any time zone.
    int64_t nowSeconds = 0;
    {
        std::tm tm{};
        if (strptime(now.c_str(), "%Y-%m-%d %H:%M:%S", &tm))
            nowSeconds = timegm(&tm);
    }
    if (after.date > FormatUtc(nowSeconds + 24 * 3600))
        return "dated " + after.date + ", later than tomorrow";

    auto place = [&](int world, int level) {
        return static_cast<int64_t>(world - 1) * rules.levelsPerWorld + level;
    };
    int64_t levelsOn =
        std::max<int64_t>(0, place(after.world, after.level) - place(before.world, before.level));
    // Each level moved on took at most maxTransitions wins, the current one as many
    // again, and one game more (a win that has not moved progress yet).
    int64_t games = (levelsOn + 1) * rules.maxTransitions + 1;
    int64_t grown = static_cast<int64_t>(after.money) - before.money;
    if (grown > games * rules.maxWinPerGame)
        return "money grew by " + std::to_string(grown) + " over " + std::to_string(levelsOn) +
               " levels";
    return {};
}

}  // namespace velmora::server
