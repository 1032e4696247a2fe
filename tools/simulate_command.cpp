// velmora-tool simulate --world W (--level-type L | --level N) --games N [--seed S]
//                       [--lang CODE]
// --level plays the level of that index in the world, of the kind its map says.
#include <cstdio>
#include <ostream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "game/game_room/LevelSimulator.h"
#include "game/localization/Locales.h"
#include "game/story_progress/ProgressManager.h"
#include "game/story_progress/WorldMap.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

constexpr const char* kUsageText =
    "simulate --world W (--level-type L | --level N) --games N [--seed S] [--lang CODE]";

// Both bounds are allowed values. On failure out keeps what it held, so a rejected value never
// reaches the options.
bool ParseInRange(const std::string& text, long long min, long long max, long long& out) {
    std::optional<long long> value = ParseInt<long long>(text);
    if (!value || *value < min || *value > max)
        return false;
    out = *value;
    return true;
}

// Always two decimals, so 12.5 becomes "12.50". The text is cut to 31 characters if it would be
// longer.
std::string Fixed(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// The value -1 means "not given". It cannot be typed in, since each range below starts at 0 or 1.
int RunSimulate(CommandContext& ctx) {
    long long world = -1, levelType = -1, level = -1, games = -1, seed = 7;
    std::string lang = "en";
    auto usage = [&](const std::string& why) {
        ctx.err << "velmora-tool simulate: " << why << "\nusage: velmora-tool " << kUsageText
                << "\n";
        return kUsage;
    };
    // Arguments are read as pairs of option and value. The missing value is tested before the
    // option's name, so a lone unknown word at the end is reported as lacking a value. An option
    // given twice keeps its last value.
    for (size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (i + 1 >= ctx.args.size())
            return usage("missing value after '" + a + "'");
        const std::string& v = ctx.args[++i];
        bool ok = true;
        if (a == "--world")
            ok = ParseInRange(v, 1, 100000, world);
        else if (a == "--level-type")
            ok = ParseInRange(v, 1, 3, levelType);
        else if (a == "--level")
            ok = ParseInRange(v, 0, 24, level);
        else if (a == "--games")
            ok = ParseInRange(v, 1, 10000000, games);
        else if (a == "--seed")
            ok = ParseInRange(v, 0, 0xFFFFFFFFll, seed);
        else if (a == "--lang")
            lang = v;
        else
            return usage("unexpected argument '" + a + "'");
        if (!ok)
            return usage("bad value '" + v + "' for " + a);
    }
    // Compared with 0 and not with truth, because level 0 is a valid index.
    if (levelType >= 0 && level >= 0)
        return usage("--level-type and --level both say which kind of level; give one");
    // Only the choice of level type goes through DisplayedWorld; the simulator still gets the
    // world number as typed. This must come before the check for required options, which accepts
    // either way of naming the type.
    if (level >= 0)
        levelType = static_cast<long long>(StoryLevelType(
            ProgressManager::DisplayedWorld(static_cast<int>(world), 29), static_cast<int>(level)));
    if (world < 0 || levelType < 0 || games < 0)
        return usage("--world, --level-type (or --level) and --games are required");
    if (!FindLocaleByCode(lang))
        return usage("unknown language '" + lang + "'");

    // A thousand levels of turn logs would drown the result.
    struct Quiet {
        // Added when quiet is constructed and removed by its destructor, so every return below
        // takes the sink away again. It stands before the simulator so that it is in place for its
        // construction too.
        int id = Log::AddSink([](LogLevel, std::string_view) {});
        ~Quiet() { Log::RemoveSink(id); }
    } quiet;
    LevelSimulator::Options options;
    options.world = static_cast<int>(world);
    options.levelType = static_cast<LevelType>(levelType);
    options.seed = static_cast<std::uint32_t>(seed);
    options.language = lang;
    LevelSimulator simulator(options);
    // Tested before any game is played, as a world without questions gives nothing to simulate.
    if (!simulator.Ready()) {
        ctx.err << "velmora-tool simulate: no questions to play for world " << world << "\n";
        return kUsage;
    }
    const LevelSimulator::Totals totals = simulator.Play(static_cast<int>(games));
    ctx.out << "games=" << totals.games << " turns_mean=" << Fixed(totals.TurnsMean())
            << " seat0_wins=" << totals.seatWins[0] << " seat1_wins=" << totals.seatWins[1]
            << " seat2_wins=" << totals.seatWins[2] << " seat3_wins=" << totals.seatWins[3]
            << " solved_by_guess=" << totals.solvedByGuess << "\n";
    // The totals are already printed, so a run with unsolved levels still shows its numbers: 1000
    // games with 998 solved reports 2 and returns kProblems.
    if (totals.solved != totals.games) {
        ctx.err << "velmora-tool simulate: " << totals.games - totals.solved
                << " level(s) not solved\n";
        return kProblems;
    }
    return kOk;
}

// Registers the command during static initialisation, before main runs.
const bool registered = RegisterCommand("simulate", kUsageText, RunSimulate);

}  // namespace
}  // namespace velmora::tool
