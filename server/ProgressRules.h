#pragma once

#include <cstdint>
#include <string>

#include "server/Store.h"

namespace velmora::server {

// What story mode allows, as the server referees it: a save that the game could not
// have made is refused and its account flagged.
struct ProgressRules {
    int levelsPerWorld = 25;
    // Wins a level takes at most (a boss level); every won game moves progress on.
    int maxTransitions = 5;
    // Worlds repeat from the first once the player is past the last one, so the world
    // number grows; this is far beyond anything played.
    int maxWorld = 100000;
    int maxAvatar = 11;
    // The most one won game can pay: the best cash field (7000) on every letter of the
    // largest board (4 rows of 14) and the level bonus (300).
    int64_t maxWinPerGame = 7000 * 56 + 300;
};

// Why `after` cannot follow `before` in a game played by the rules, or empty when it
// can. `now` is the server's "yyyy-MM-dd HH:mm:ss" (UTC); a save may be dated up to a
// day later (the device's time zone and clock). Money may fall (hints, vowels) and
// progress go back (another device's older copy), but money grows by at most what the
// games that the progress made since `before` can pay, and one game more.
std::string ImplausibleProgress(const ProgressRules& rules, const Account& before,
                                const Progress& after, const std::string& now);

// Gender 1 or 2, avatar 0 to maxAvatar.
bool PlausibleAvatar(const ProgressRules& rules, int gender, int avatar);

// "yyyy-MM-dd HH:mm:ss" of `secondsSince1970` in UTC.
std::string FormatUtc(int64_t secondsSince1970);

}  // namespace velmora::server
