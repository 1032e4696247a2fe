#pragma once

#include <functional>
#include <optional>

#include "engine/scene/Node.h"
#include "game/server_client/HttpTypes.h"
#include "game/server_client/NetworkRoomData.h"

namespace velmora {

// The game room's line to the server room: asks for the room and sends moves, and
// hands each answer to the receiver of its kind. An answer is a failure when the
// transfer failed or the server refused (an empty answer counts as a refusal).
class NetworkRoomConnection : public Component, public INetworkReciver {
  public:
    using RoomResponse = std::function<void(bool ok, std::optional<NetworkGameRoomData> room)>;
    using MoveResponse = std::function<void(bool ok)>;

    void UpdateRoom(int roomID, RoomResponse response);
    void SendMove(int roomID, std::vector<NetworkMove> moves);
    void OnMessageReceived(const HttpResponse& response) override;

    RoomResponse updateRoomCallback;
    MoveResponse newMoveResponse;
};

}  // namespace velmora
