/*
 * Looks up a seat's frame picture by a linear search and returns a copy of its name, so the result
 * stays valid even if the list changes afterwards.
 */
#include "game/game_room/FramesData.h"

namespace velmora {

std::optional<std::string> FramesData::Get(FrameColor color) const {
    for (const auto& f : frames)
        if (f.color == color)
            return f.sprite;
    return std::nullopt;
}

FramesData FramesData::Default() {
    return FramesData{{{FrameColor::BLUE, "GameRoom/frame_blue"},
                       {FrameColor::YELLOW, "GameRoom/frame_yellow"},
                       {FrameColor::GREEN, "GameRoom/frame_green"},
                       {FrameColor::VIOLET, "GameRoom/frame_violet"}}};
}

}  // namespace velmora
