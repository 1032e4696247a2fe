#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// A face a player or computer opponent can wear. The id is what the player record
// and the game server store; ids are unique per gender only, so gender and id
// together name one picture.
struct PlayerAvatar {
    std::int32_t id = 0;
    std::string sprite;  // picture resource, e.g. "Avatars/male_03"
};

}  // namespace velmora
