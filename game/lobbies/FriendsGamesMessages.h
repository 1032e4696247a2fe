#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_room/NetworkRoomData.h"
#include "game/server_client/HttpTypes.h"

namespace velmora {

// The friends games' exchanges with the game server: the request bodies and the
// readers of the room data and the games list they answer with.
namespace FriendsGameRequests {

// `users`: social ids, the player's own first, then the chosen friends in order.
velmora::HttpRequest CreateFacebookGame(INetworkReciver* receiver,
                                        const std::vector<std::string>& users);
velmora::HttpRequest GetWithFriendsGames(INetworkReciver* receiver);
// Nobody reads the answer.
velmora::HttpRequest UnmarkFriendsGame(int roomId);

}  // namespace FriendsGameRequests

// A room as the server answers it; none when the text is not a JSON object. A seat or
// winner given as a plain value (null, false, 0, "") is no user: the winner stays
// none, a seat is skipped. Keys not known, and values of the wrong kind, read as
// their defaults.
std::optional<NetworkGameRoomData> ReadFriendsRoom(std::string_view text);
// The "rooms" of a games list; none when the text is not a JSON object or has no list.
// Rooms without a number above 0 are dropped, and of two rooms with one number the
// first is kept.
std::optional<std::vector<NetworkGameRoomData>> ReadFriendsGamesList(std::string_view text);

}  // namespace velmora
