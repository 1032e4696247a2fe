/*
 * Turns a game type into its enumerator's name through a switch without a default, so compilers
 * that warn about unhandled enumerators can point out a new one.
 */
#include "game/game_room/LevelData.h"

namespace velmora {

std::string GameTypeName(GameType type) {
    switch (type) {
        case GameType::SINGLEPLAYER:
            return "SINGLEPLAYER";
        case GameType::HOT_SEAT:
            return "HOT_SEAT";
        case GameType::MULTIPLAYER_FAST_GAME:
            return "MULTIPLAYER_FAST_GAME";
        case GameType::MULTIPLAYER_FACEBOOK:
            return "MULTIPLAYER_FACEBOOK";
    }
    return std::to_string(static_cast<int>(type));
}

}  // namespace velmora
