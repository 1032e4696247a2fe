// The readers of the friends games' answers, apart from the requests so they stand
// without the player's state.
#include <nlohmann/json.hpp>

#include <climits>
#include <set>

#include "game/lobbies/FriendsGamesMessages.h"
#include "game/server_client/NetworkJson.h"

namespace velmora {
namespace {

using nlohmann::json;

// Reads a number leniently: true counts as 1, and a missing key, a fraction or a text gives 0. A
// value that does not fit an int, such as 3000000000, also gives 0 instead of wrapping to some
// other number.
int Int(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end())
        return 0;
    if (it->is_number_integer() || it->is_number_unsigned()) {
        const long long v = it->get<long long>();
        return v > INT32_MAX || v < INT32_MIN ? 0 : static_cast<int>(v);
    }
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    return 0;
}

std::optional<NetworkUser> ReadUser(const json& o) {
    if (!o.is_object())
        return std::nullopt;
    NetworkUser u;
    u.name = TextOrNumberOf(o, "name");
    u.score = Int(o, "score");
    u.gender = Int(o, "gender");
    u.avatar = Int(o, "avatar");
    u.turn = Int(o, "turn");
    u.connected = Int(o, "connected");
    u.facebook_id = TextOrNumberOf(o, "facebook_id");
    return u;
}

// A missing list, or one of the wrong kind, leaves the room's own list empty and does not reject
// the room; only a value that is no object does that.
std::optional<NetworkGameRoomData> ReadRoom(const json& o) {
    if (!o.is_object())
        return std::nullopt;
    NetworkGameRoomData room;
    room.room_id = Int(o, "room_id");
    if (auto it = o.find("users"); it != o.end() && it->is_array())
        for (const auto& seat : *it)
            if (auto user = ReadUser(seat))
                room.users.push_back(std::move(*user));
    if (auto it = o.find("moves"); it != o.end() && it->is_array())
        for (const auto& m : *it) {
            if (!m.is_object())
                continue;
            NetworkMove move;
            move.move_id = Int(m, "move_id");
            move.state = Int(m, "state");
            // The field holds text, so a JSON true or false is spelled out here; other kinds go
            // through TextOrNumberOf.
            auto result = m.find("action_result");
            if (result != m.end() && result->is_boolean())
                move.action_result = result->get<bool>() ? "true" : "false";
            else
                move.action_result = TextOrNumberOf(m, "action_result");
            move.turn = Int(m, "turn");
            if (auto l = m.find("letter"); l != m.end() && l->is_string())
                move.letter = l->get<std::string>();
            room.moves.push_back(std::move(move));
        }
    if (auto it = o.find("question"); it != o.end() && it->is_object()) {
        room.question.question = TextOrNumberOf(*it, "question");
        room.question.hint = TextOrNumberOf(*it, "hint");
    }
    room.turn = Int(o, "turn");
    room.start = Int(o, "start");
    room.finished = Int(o, "finished");
    if (auto it = o.find("winner"); it != o.end())
        room.winner = ReadUser(*it);
    room.user_turn = Int(o, "user_turn");
    room.time_left = Int(o, "time_left");
    return room;
}

}  // namespace

std::optional<NetworkGameRoomData> ReadFriendsRoom(std::string_view text) {
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object, so ReadRoom answers none.
    return ReadRoom(json::parse(text, nullptr, false));
}

std::optional<std::vector<NetworkGameRoomData>> ReadFriendsGamesList(std::string_view text) {
    json list = json::parse(text, nullptr, false);
    if (!list.is_object())
        return std::nullopt;
    auto rooms = list.find("rooms");
    if (rooms == list.end() || !rooms->is_array())
        return std::nullopt;
    std::vector<NetworkGameRoomData> out;
    std::set<int> seen;
    for (const auto& r : *rooms) {
        auto room = ReadRoom(r);
        // The number is checked before it enters the set, and insert reports false for one already
        // there. Rooms numbered 7, 0, 7, 9 come out as 7, 9 in the server's order. If all are
        // dropped the result is an empty list, not none.
        if (!room || room->room_id <= 0 || !seen.insert(room->room_id).second)
            continue;
        out.push_back(std::move(*room));
    }
    return out;
}

}  // namespace velmora
