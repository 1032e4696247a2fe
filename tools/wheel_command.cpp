// velmora-tool wheel --game-type G --level-type L [--lang CODE]
// velmora-tool spin --speed V [--fps N] [--start ANGLE]
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "engine/core/Numbers.h"
#include "game/localization/Locales.h"
#include "game/wheel/WheelManager.h"
#include "game/wheel/WheelPhysics.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

// Provides two commands: one prints the pieces of a wheel with their values in a chosen language,
// the other simulates a spin frame by frame and prints how long it took and where it ended. The
// constants at the bottom pass each handler to RegisterCommand during static initialization. A
// handler first walks ctx.args, leaving through Usage at the first bad argument, and only then
// does its work, so a usage error goes to ctx.err with nothing yet written to ctx.out.
constexpr const char* kWheelUsage = "wheel --game-type G --level-type L [--lang CODE]";
constexpr const char* kSpinUsage = "spin --speed V [--fps N] [--start ANGLE]";
// Far beyond the longest spin a float speed can give (about 4 500 frames at 60 fps),
// so a broken step can never hang the tool.
constexpr int kMaxSpinFrames = 10'000'000;

// Returns kUsage so that a handler can report a problem and leave in one statement. Each handler
// wraps this in a lambda that fixes its command name and usage text.
int Usage(CommandContext& ctx, std::string_view command, std::string_view usage,
          std::string_view problem) {
    ctx.err << "velmora-tool " << command << ": " << problem << "\nusage: velmora-tool " << usage
            << "\n";
    return kUsage;
}

// Names are tried before numbers and must match exactly, including case. An empty result means the
// text was neither, and RunWheel turns that into a usage error.
std::optional<GameType> ParseGameType(const std::string& text) {
    struct Named {
        const char* name;
        GameType type;
    };
    for (Named n :
         {Named{"SINGLEPLAYER", GameType::SINGLEPLAYER}, Named{"HOT_SEAT", GameType::HOT_SEAT},
          Named{"MULTIPLAYER_FAST_GAME", GameType::MULTIPLAYER_FAST_GAME},
          Named{"MULTIPLAYER_FACEBOOK", GameType::MULTIPLAYER_FACEBOOK}})
        if (text == n.name)
            return n.type;
    // Any number: modes the game does not know play the fallback wheel.
    if (std::optional<int> n = ParseInt<int>(text))
        return static_cast<GameType>(*n);
    return std::nullopt;
}

std::optional<LevelType> ParseLevelType(const std::string& text) {
    if (text == "Normal")
        return LevelType::Normal;
    if (text == "MiniBoss")
        return LevelType::MiniBoss;
    if (text == "Boss")
        return LevelType::Boss;
    // The number is cast without a range check, so WheelTypeId can receive a value that has no
    // named level type.
    if (std::optional<int> n = ParseInt<int>(text))
        return static_cast<LevelType>(*n);
    return std::nullopt;
}

int RunWheel(CommandContext& ctx) {
    auto usage = [&](std::string_view problem) {
        return Usage(ctx, "wheel", kWheelUsage, problem);
    };
    std::optional<GameType> gameType;
    std::optional<LevelType> levelType;
    std::string lang = "en";
    const auto& a = ctx.args;
    for (size_t i = 0; i < a.size(); ++i) {
        // A flag in last place has no value, so it falls through to the final branch: a trailing
        // "--lang" is reported as an unexpected argument.
        bool hasValue = i + 1 < a.size();
        if (a[i] == "--game-type" && hasValue) {
            // The increment moves onto the value, so a[i] in the message below is the value, not
            // the flag. A repeated flag overwrites the earlier one.
            gameType = ParseGameType(a[++i]);
            if (!gameType)
                return usage("game type must be a number or a mode name, not '" + a[i] + "'");
        } else if (a[i] == "--level-type" && hasValue) {
            levelType = ParseLevelType(a[++i]);
            if (!levelType)
                return usage("level type must be a number or Normal, MiniBoss, Boss, not '" + a[i] +
                             "'");
        } else if (a[i] == "--lang" && hasValue) {
            lang = a[++i];
        } else {
            return usage("unexpected argument '" + a[i] + "'");
        }
    }
    // Checked after the loop because the flags may come in any order.
    if (!gameType || !levelType)
        return usage("--game-type and --level-type are required");
    const Locale* locale = FindLocale(lang);
    if (!locale)
        return usage("unknown language '" + lang + "'");

    const WheelManager& manager = WheelManager::Find();
    // Prints one tab-separated line per piece, in the order LoadWheel gives them.
    for (const WheelPiece& piece :
         manager.LoadWheel(WheelLoader::WheelTypeId(*gameType, *levelType)))
        ctx.out << WheelPieceTypeName(piece.Type()) << '\t' << piece.ValueIn(locale->code) << '\n';
    return kOk;
}

int RunSpin(CommandContext& ctx) {
    auto usage = [&](std::string_view problem) { return Usage(ctx, "spin", kSpinUsage, problem); };
    // Stays empty until --speed is given, so an explicit speed of 0 is still distinct from a
    // missing one.
    std::optional<float> speed;
    int fps = 60;
    float angle = 0;
    const auto& a = ctx.args;
    for (size_t i = 0; i < a.size(); ++i) {
        bool hasValue = i + 1 < a.size();
        if (a[i] == "--speed" && hasValue) {
            speed = ParseFloat<float>(a[++i]);
            if (!speed)
                return usage("speed must be a finite number of degrees per second, not '" + a[i] +
                             "'");
        } else if (a[i] == "--fps" && hasValue) {
            std::optional<int> n = ParseInt<int>(a[++i]);
            // The frame time is 1 / fps, so zero would divide by zero and a negative rate would
            // run time backwards.
            if (!n || *n <= 0)
                return usage("fps must be a positive whole number, not '" + a[i] + "'");
            fps = *n;
        } else if (a[i] == "--start" && hasValue) {
            std::optional<float> start = ParseFloat<float>(a[++i]);
            if (!start)
                return usage("start must be a finite angle in degrees, not '" + a[i] + "'");
            angle = *start;
        } else {
            return usage("unexpected argument '" + a[i] + "'");
        }
    }
    if (!speed)
        return usage("--speed is required");

    float rotationSpeed = *speed;
    float deltaTime = 1.f / static_cast<float>(fps);
    float decc = WheelSpinTuning{}.rotationSpeedDecc;
    int frames = 0;
    bool stopped = false;
    while (!stopped && frames < kMaxSpinFrames) {
        // Counted before the step, so the frame that stops the wheel is included and the result is
        // at least 1.
        ++frames;
        stopped = StepWheelSpin(angle, rotationSpeed, decc, deltaTime);
    }
    char line[96];
    std::snprintf(line, sizeof line, "frames=%d angle=%.2f\n", frames, static_cast<double>(angle));
    ctx.out << line;
    return kOk;
}

const bool registeredWheel = RegisterCommand("wheel", kWheelUsage, RunWheel);
const bool registeredSpin = RegisterCommand("spin", kSpinUsage, RunSpin);

}  // namespace
}  // namespace velmora::tool
