// Any text as the game server's answer about rooms, to the reader the first byte picks
// (one per run: parsing is nearly all of a run's time): the online game's room reader,
// or the friends games' room or games-list reader. Nothing crashes, seats are numbered
// by their place, a games list holds only numbered rooms, each once, and what the
// game then does with a room's question and moves takes whatever was read.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "game/lobbies/FriendsGamesMessages.h"
#include "game/server_client/NetworkRoomData.h"

namespace {

void Use(const velmora::NetworkGameRoomData& room) {
    (void)room.question.AsQuestion();
    for (const auto& move : room.moves)
        (void)move.ActionText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:
            if (auto room = velmora::ReadRoomData(text)) {
                for (std::size_t i = 0; i < room->users.size(); ++i)
                    if (room->users[i].turn != static_cast<std::int32_t>(i))
                        __builtin_trap();
                Use(*room);
            }
            break;
        case 1:
            if (auto room = velmora::ReadFriendsRoom(text))
                Use(*room);
            break;
        default:
            if (auto list = velmora::ReadFriendsGamesList(text)) {
                std::set<std::int32_t> seen;
                for (const auto& room : *list) {
                    if (room.room_id <= 0 || !seen.insert(room.room_id).second)
                        __builtin_trap();
                    Use(room);
                }
            }
            break;
    }
    return 0;
}
