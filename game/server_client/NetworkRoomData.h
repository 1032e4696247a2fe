#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/NetworkQuestion.h"
#include "game/server_client/NetworkMessages.h"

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

    template <typename V>
    void Fields(V& v) {
        v("name", name);
        v("score", score);
        v("gender", gender);
        v("avatar", avatar);
        v("turn", turn);
        v("connected", connected);
        v("facebook_id", facebook_id);
    }
};

// One move of a room. The outcome may be any JSON value (a letter, a field number, a
// solution, true); setting it sets both keys, as the game always sends them.
struct NetworkMove {
    std::int32_t move_id = 0;
    std::int32_t state = 0;
    nlohmann::json action_result;
    nlohmann::json result;
    std::int32_t turn = 0;
    JsonText letter;

    void SetOutcome(nlohmann::json value) {
        action_result = value;
        result = std::move(value);
    }
    // The outcome as text: a text unchanged, a number in decimal, true/false.
    std::string ActionText() const;

    template <typename V>
    void Fields(V& v) {
        v("move_id", move_id);
        v("state", state);
        v("action_result", action_result);
        v("result", result);
        v("turn", turn);
        v("letter", letter);
    }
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

// Room data as the server answers it; none when the text is not a JSON object. A
// plain value in place of the winner (null, false, 0, "") means no winner.
std::optional<NetworkGameRoomData> ReadRoomData(std::string_view text);

// The request bodies of the fast game.
struct NetworkFindFastGame : NetworkJson {
    JsonText name;
    std::int32_t gender = 1;
    std::int32_t avatar = 0;
    // Rooms are matched by language; a server that does not know the key ignores it.
    JsonText language;

    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
        v("name", name);
        v("gender", gender);
        v("avatar", avatar);
        v("language", language);
    }
};

struct NetworkSendMove : NetworkJson {
    std::int32_t room_id = 0;
    std::vector<NetworkMove> moves;

    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
        v("room_id", room_id);
        v("moves", moves);
    }
};

struct NetworkGetRoomData : NetworkJson {
    std::int32_t room_id = 0;

    template <typename V>
    void Fields(V& v) {
        NetworkJson::Fields(v);
        v("room_id", room_id);
    }
};

// The envelope of the player this device plays for.
NetworkJson CurrentEnvelope();

}  // namespace velmora
