#pragma once

#include <string>
#include <vector>

#include "game/level_record/LevelRecord.h"

namespace velmora {

// A recorded level played again headless, frame for frame, in a world and a player
// folder of its own. `log` is what the replay logged; when it parts from the
// recording, `divergence` says at which frame and how.
struct ReplayResult {
    bool same = false;
    std::vector<std::string> log;
    std::string divergence;
};
ReplayResult ReplayLevel(const LevelRecording& recording);

}  // namespace velmora
