#include "game/lobbies/FriendsGamesMessages.h"

#include <nlohmann/json.hpp>

#include "game/localization/LanguageController.h"
#include "game/server_client/NetworkJson.h"
#include "game/server_client/NetworkMessages.h"
#include "game/server_client/NetworkRoomData.h"

namespace velmora {
namespace {

using nlohmann::json;

// The envelope every request carries (the platform's flag even before the globals
// exist), as a JSON object the request's own keys are added to.
json Envelope() {
    return json::parse(ToGeneralJson(CurrentEnvelope()));
}

}  // namespace

namespace FriendsGameRequests {

velmora::HttpRequest CreateFacebookGame(INetworkReciver* receiver,
                                        const std::vector<std::string>& users) {
    json body = Envelope();
    body["users"] = users;
    // The room's puzzle is in the creator's language (a server that does not know the
    // key ignores it).
    body["language"] = LanguageController::Instance().Language();
    return {HttpRequestType::CreateFacebookGame, body.dump(), receiver};
}

velmora::HttpRequest GetWithFriendsGames(INetworkReciver* receiver) {
    return {HttpRequestType::GetWithFriendsGames, Envelope().dump(), receiver};
}

velmora::HttpRequest UnmarkFriendsGame(int roomId) {
    json body = Envelope();
    body["room_id"] = roomId;
    return {HttpRequestType::UnmarkFriendsGame, body.dump(), nullptr};
}

}  // namespace FriendsGameRequests

}  // namespace velmora
