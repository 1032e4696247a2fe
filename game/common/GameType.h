#pragma once

#include <cstdint>

namespace velmora {

// The mode a level is played in. 5 and 6 are the online modes.
enum class GameType : std::int32_t {
    SINGLEPLAYER = 1,
    HOT_SEAT = 4,
    MULTIPLAYER_FAST_GAME = 5,
    MULTIPLAYER_FACEBOOK = 6,
};

// Kind of story level; levels of the other modes count as Normal.
enum class LevelType : std::int32_t {
    Normal = 1,
    MiniBoss = 2,
    Boss = 3,
};

inline bool IsOnlineGame(GameType type) {
    return type == GameType::MULTIPLAYER_FAST_GAME || type == GameType::MULTIPLAYER_FACEBOOK;
}

}  // namespace velmora
