/*
 * Turns room calls into queued HTTP requests and their answers into callbacks. Each request names
 * this component as receiver, and OnMessageReceived picks the callback by request type.
 */
#include "game/opponents/NetworkRoomConnection.h"

#include "game/server_client/HttpNetworkManager.h"

namespace velmora {
namespace {

// Without a manager the request is dropped and no callback runs.
void Queue(HttpRequestType type, std::string body, INetworkReciver* receiver) {
    if (HttpNetworkManager* manager = HttpNetworkManager::Instance())
        manager->HttpRequest(velmora::HttpRequest(type, std::move(body), receiver));
}

}  // namespace

// One callback is held at a time, so a new call replaces the previous one.
void NetworkRoomConnection::UpdateRoom(int roomID, RoomResponse response) {
    updateRoomCallback = std::move(response);
    NetworkGetRoomData body;
    static_cast<NetworkJson&>(body) = CurrentEnvelope();
    body.room_id = roomID;
    Queue(HttpRequestType::GetRoomState, ToGeneralJson(body), this);
}

// The outcome goes to newMoveResponse, which the owner sets separately.
void NetworkRoomConnection::SendMove(int roomID, std::vector<NetworkMove> moves) {
    NetworkSendMove body;
    static_cast<NetworkJson&>(body) = CurrentEnvelope();
    body.room_id = roomID;
    body.moves = std::move(moves);
    Queue(HttpRequestType::NewMove, ToGeneralJson(body), this);
}

void NetworkRoomConnection::OnMessageReceived(const HttpResponse& response) {
    // Only a negative result is a refusal; 0 and above count as success.
    const bool error = response.IsError() || response.GetDataError().result < 0;
    if (response.requestType == HttpRequestType::NewMove) {
        if (newMoveResponse)
            newMoveResponse(!error);
    } else if (response.requestType == HttpRequestType::GetRoomState) {
        if (!updateRoomCallback)
            return;
        if (error) {
            updateRoomCallback(false, std::nullopt);
            return;
        }
        auto room = ReadRoomData(response.data);
        // A room we cannot read is no room: the same as a failure.
        updateRoomCallback(room.has_value(), std::move(room));
    }
}

}  // namespace velmora
