#include "game/lobbies/FriendsGamesMessages.h"

#include <nlohmann/json.hpp>

#include "game/localization/LanguageController.h"
#include "game/player_state/Globals.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/NetworkMessages.h"

namespace velmora {
namespace {

using nlohmann::json;

json Envelope() {
    PlayerData player;
    if (UserPreferences* prefs = UserPreferences::Instance())
        player = prefs->playerData;
    bool ios = false;
    if (Globals* globals = Globals::Existing())
        ios = globals->ios;
    NetworkJson envelope = MakeEnvelope(player, ios);
    json body = json::object();
    body["google_id"] = envelope.google_id ? json(*envelope.google_id) : json(nullptr);
    body["ios"] = envelope.ios;
    return body;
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
