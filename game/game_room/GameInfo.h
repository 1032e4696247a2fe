#pragma once

#include <string>
#include <vector>

#include "game/common/GameType.h"
#include "game/game_room/PlayerInfo.h"

namespace velmora {

// The level in play: its puzzle and how it is played.
struct GameInfo {
    std::string hint;      // upper case
    std::string sentence;  // upper case; "#" breaks lines
    GameType gameType = GameType::SINGLEPLAYER;
    LevelType levelType = LevelType::Normal;
    int worldId = 0;
    std::vector<PlayerInfo> players;  // the game room does not fill it
};

}  // namespace velmora
