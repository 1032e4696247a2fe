#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/content/NetworkQuestion.h"

namespace velmora {

// The game server's room of an online game, as the game room reads it. Seats are in
// seat order: a seat's `turn` is its index in `users` and in the room's player list.
struct NetworkUser {
    std::string name;
    std::int32_t score = 0;  // the seat's money in this game
    std::int32_t gender = 0;
    std::int32_t avatar = 0;
    std::int32_t turn = 0;
    std::int32_t connected = 0;
    std::string facebook_id;
};

struct NetworkMove {
    std::int32_t move_id = 0;
    std::int32_t state = 0;
    std::string action_result;
    std::int32_t turn = 0;
    std::optional<std::string> letter;
};

struct NetworkGameRoomData {
    std::int32_t room_id = 0;
    std::vector<NetworkUser> users;
    std::vector<NetworkMove> moves;
    NetworkQuestion question;
    std::int32_t turn = 0;
    std::int32_t start = 0;
    std::int32_t finished = 0;
    std::optional<NetworkUser> winner;  // none until the server names one
    std::int32_t user_turn = 0;         // the asking player's seat
    std::int32_t time_left = 0;
};

}  // namespace velmora
