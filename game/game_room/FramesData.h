#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/game_room/PlayerStates.h"

namespace velmora {

struct FrameData {
    FrameColor color = FrameColor::BLUE;
    std::string sprite;  // picture resource name
};

// The frame pictures of the seat colours, shared by the seats and the summary.
struct FramesData {
    std::vector<FrameData> frames;

    // The picture of the first entry of that colour; none when no entry has it.
    std::optional<std::string> Get(FrameColor color) const;

    // The game's own frames: "GameRoom/frame_blue", "..._yellow", "..._green", "..._violet".
    static FramesData Default();
};

}  // namespace velmora
