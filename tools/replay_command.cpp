// velmora-tool replay FILE [--log]: plays a recorded level again headless and checks
// that it reaches the same end, frame for frame.
#include <ostream>

#include "engine/io/Files.h"
#include "game/game_room_scene/LevelReplay.h"
#include "game/level_record/LevelRecord.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

constexpr const char* kUsageText = "replay FILE [--log]";

// Unusable arguments, an unreadable file and a malformed recording all return kUsage; kProblems is
// kept for a replay that ran and diverged.
int RunReplay(CommandContext& ctx) {
    std::string file;
    bool printLog = false;
    for (const auto& a : ctx.args) {
        if (a == "--log")
            printLog = true;
        else if (file.empty())
            file = a;
        else
            file.clear(), file = "\x01";
    }
    // The "\x01" marks a second file name. Merely clearing the name would let a third one pass as
    // the only file; with the marker, "a b c" still ends here.
    if (file.empty() || file == "\x01") {
        ctx.err << "usage: velmora-tool " << kUsageText << "\n";
        return kUsage;
    }
    auto text = Files::ReadAll(file);
    if (!text) {
        ctx.err << "velmora-tool replay: cannot read " << file << "\n";
        return kUsage;
    }
    std::string error;
    auto recording = LevelRecording::Read(*text, error);
    if (!recording) {
        ctx.err << "velmora-tool replay: " << file << ": " << error << "\n";
        return kUsage;
    }
    const ReplayResult result = ReplayLevel(*recording);
    // Printed before the result is judged, so the log of a diverging replay can be seen too.
    if (printLog)
        for (const auto& line : result.log)
            ctx.out << line << "\n";
    if (!result.same) {
        ctx.err << "velmora-tool replay: the replay diverges at " << result.divergence << "\n";
        return kProblems;
    }
    ctx.out << "replay: the same " << result.log.size() << " log lines\n";
    return kOk;
}

// Registers the command during static initialisation, before main runs.
const bool registered = RegisterCommand("replay", kUsageText, RunReplay);

}  // namespace
}  // namespace velmora::tool
