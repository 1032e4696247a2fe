// velmora-tool map --world W --level L [--transitions T] [--lang CODE]: the buttons of
// the map a player at that progress sees, one line each: "id type state sign", the
// sign being the games won of a mini-boss and, in Polish, its city.
#include <charconv>
#include <ostream>

#include "engine/core/Log.h"
#include "engine/formats/Ini.h"
#include "game/localization/LanguageController.h"
#include "game/localization/Locales.h"
#include "game/localization/StringTable.h"
#include "game/player_state/PlayerData.h"
#include "game/story_progress/ProgressManager.h"
#include "game/story_progress/WorldMap.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

// Works out the story map for a progress given on the command line and prints its buttons. RunMap
// parses the options into numbers, fills a PlayerData with them and lets ProgressManager work out
// the shown world and each button's state; WorldMap supplies the buttons and LanguageController
// the city names. FixProgress must run before the world is read, since it can move the player on
// to another one. TypeName and StateName only turn enum values into the printed words.
constexpr const char* kUsageText = "map --world W --level L [--transitions T] [--lang CODE]";

// Takes the whole text or nothing: "12x" stops before the x, and "" or "+3" fail in from_chars.
// Both bounds are inclusive, and out keeps its old value on failure.
bool ParseInt(const std::string& text, long long min, long long max, long long& out) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max)
        return false;
    out = value;
    return true;
}

const char* TypeName(LevelType type) {
    switch (type) {
        case LevelType::MiniBoss:
            return "MiniBoss";
        case LevelType::Boss:
            return "Boss";
        default:
            return "Normal";
    }
}

const char* StateName(LevelProgress state) {
    switch (state) {
        case LevelProgress::Active:
            return "Active";
        case LevelProgress::Completed:
            return "Completed";
        default:
            return "Locked";
    }
}

int RunMap(CommandContext& ctx) {
    // -1 marks world and level as not given; the lower limits of 1 and 0 used in parsing keep it
    // from being typed in. Transitions may be left out and stay 0.
    long long world = -1, level = -1, transitions = 0;
    std::string lang = "en";
    auto usage = [&](const std::string& why) {
        ctx.err << "velmora-tool map: " << why << "\nusage: velmora-tool " << kUsageText << "\n";
        return kUsage;
    };
    for (size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        // Each option takes a value, so this check comes before the name is looked at: a lone
        // unknown word is reported as lacking a value.
        if (i + 1 >= ctx.args.size())
            return usage("missing value after '" + a + "'");
        const std::string& v = ctx.args[++i];
        bool ok = true;
        if (a == "--world")
            ok = ParseInt(v, 1, 1000000, world);
        else if (a == "--level")
            ok = ParseInt(v, 0, 1000, level);
        else if (a == "--transitions")
            ok = ParseInt(v, 0, 1000, transitions);
        else if (a == "--lang")
            lang = v;
        else
            return usage("unexpected argument '" + a + "'");
        if (!ok)
            return usage("bad value '" + v + "' for " + a);
    }
    if (world < 0 || level < 0)
        return usage("--world and --level are required");
    if (!FindLocaleByCode(lang))
        return usage("unknown language '" + lang + "'");

    PlayerData player;
    // The limits set while parsing, at most 1000000, keep these casts within int.
    player.currentWorld = static_cast<int>(world);
    player.currentLevel = static_cast<int>(level);
    player.currentLevelTransition = static_cast<int>(transitions);
    ProgressManager progress(player);
    // As the map does before it draws: a level past the end is the next world's first.
    progress.FixProgress();
    const int shown = progress.DisplayedWorld();
    const WorldMap& map = WorldMap::Load(shown);
    LanguageController language(lang, StringTable::LoadAll(),
                                IniFile::FromResource(LanguageController::kCityNamesResource));
    for (const WorldMap::Button& b : map.buttons) {
        ctx.out << b.levelId << " " << TypeName(b.type) << " "
                << StateName(progress.GetLevelProgress(b.levelId));
        if (b.type == LevelType::MiniBoss) {
            ctx.out << " " << progress.GetLevelTransition(b.type, b.levelId) << "/"
                    << progress.GetMaxLevelTransition(b.type);
            // Integer division turns the level id into a city index from 0: id 4 gives 5 / 5 - 1 =
            // 0 and id 9 gives 10 / 5 - 1 = 1.
            if (language.Language() == "pl")
                ctx.out << " " << language.GetCityName(shown, (b.levelId + 1) / 5 - 1);
        }
        ctx.out << "\n";
    }
    return kOk;
}

const bool registered = RegisterCommand("map", kUsageText, RunMap);

}  // namespace
}  // namespace velmora::tool
