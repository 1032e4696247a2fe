/*
 * Turns a room reply into typed data and a move's outcome into text. Fields with a wrong kind of
 * value keep their defaults, so one bad key does not cost the whole room.
 */
#include "game/server_client/NetworkRoomData.h"

namespace velmora {

std::string NetworkMove::ActionText() const {
    // With action_result null and result 7, the answer is "7".
    const nlohmann::json& v = action_result.is_null() ? result : action_result;
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    if (v.is_number_integer())
        return std::to_string(v.get<std::int64_t>());
    // Integers have returned above, so fractional numbers alone get here; null, lists and objects
    // fall through to an empty text.
    if (v.is_number())
        return v.dump();
    return {};
}

std::optional<NetworkGameRoomData> ReadRoomData(std::string_view text) {
    auto parsed = ParseJsonObject(text);
    if (!parsed)
        return std::nullopt;
    const nlohmann::json& j = *parsed;
    NetworkGameRoomData room;
    json_detail::Reader r{j};
    r("room_id", room.room_id);
    r("users", room.users);
    r("moves", room.moves);
    r("turn", room.turn);
    r("start", room.start);
    r("finished", room.finished);
    r("winner", room.winner);
    r("user_turn", room.user_turn);
    r("time_left", room.time_left);
    if (auto it = j.find("question"); it != j.end() && it->is_object()) {
        // The question has its own conversion, which may throw; a failure leaves it empty and
        // keeps the rest of the room.
        try {
            room.question = it->get<NetworkQuestion>();
        } catch (const nlohmann::json::exception&) {
            room.question = {};
        }
    }
    // Seats the game room cannot place (a seat number other than its place) would
    // seat a player twice; the list order is the seat order.
    for (size_t i = 0; i < room.users.size(); ++i)
        room.users[i].turn = static_cast<std::int32_t>(i);
    return room;
}

}  // namespace velmora
