#pragma once

#include <cstdint>
#include <string>

#include "game/player_state/PlayerAvatar.h"
#include "game/player_state/PlayerData.h"

namespace velmora {

// A player before the level starts: a hot-seat seat or a generated opponent.
struct PlayerInfo {
    PlayerAvatar avatar;
    GENDER gender = GENDER::MALE;
    std::string name;

    const std::string& Avatar() const { return avatar.sprite; }
    GENDER Gender() const { return gender; }
    const std::string& Name() const { return name; }
};

}  // namespace velmora
