/*
 * Carries the player's record to the game server. Each save event becomes a dated, hashed request
 * handed to the network manager, while avatar changes are sent on demand. The remaining functions
 * only build requests, leaving the sending to their callers. Requests sent from here name no
 * receiver.
 */
#include "game/server_client/ProgressSync.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/platform/LocalClock.h"
#include "game/player_state/Globals.h"
#include "game/player_state/SaveDate.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkMessages.h"
#include "game/server_client/ServerClientSettings.h"

namespace velmora {
namespace {

// A live Globals object decides; before one exists, the static platform data answers instead.
bool BuildIsIos() {
    if (Globals* globals = Globals::Existing())
        return globals->ios;
    return Globals::platform().ios;
}

bool LoggedIn() {
    // Without a Globals object the player counts as logged out.
    Globals* globals = Globals::Existing();
    return globals && globals->serverLoggedIn;
}

// Returns a copy, or a default record while there are no preferences, so callers need no null
// check.
PlayerData CurrentPlayer() {
    if (UserPreferences* prefs = UserPreferences::Instance())
        return prefs->playerData;
    return PlayerData{};
}

void Send(velmora::HttpRequest request) {
    // Without a manager the request is dropped, not queued.
    if (HttpNetworkManager* manager = HttpNetworkManager::Instance())
        manager->HttpRequest(std::move(request));
}

}  // namespace

ProgressSync* ProgressSync::Instance() {
    return HostedService<ProgressSync>::Instance("Utilities");
}

void ProgressSync::Awake() {
    // The request is built from the record the event passes in, not from CurrentPlayer. The lambda
    // captures nothing, so it does not depend on this component's address.
    onSave_ = UserPreferences::OnSaveProgress.Subscribe(
        [](const PlayerData& player) { Send(MakeSaveProgressRequest(player)); });
}

velmora::HttpRequest ProgressSync::MakeSaveProgressRequest(const PlayerData& player) {
    // The record was stamped a moment ago; sending that same date keeps the server's
    // copy and the local one equal at the next login.
    LocalDateTime date = ParseSaveDate(player.saveDate).value_or(LocalClock::Now());
    // One date value serves both the body and its hash; a save date that cannot be parsed gives
    // way to the local clock.
    auto body = MakeSaveProgress(player, BuildIsIos(), date, ServerClientSettings::IntegritySalt());
    return {HttpRequestType::SaveProgress, ToGeneralJson(body)};
}

void ProgressSync::SendAvatar(GENDER gender, int avatar) {
    if (!LoggedIn())
        return;
    NetworkSetAvatar body;
    static_cast<NetworkJson&>(body) = MakeEnvelope(CurrentPlayer(), BuildIsIos());
    body.gender = static_cast<std::int32_t>(gender);
    body.avatar = avatar;
    Send({HttpRequestType::SetAvatar, ToGeneralJson(body)});
}

namespace UserServiceRequests {

velmora::HttpRequest GetRanking(INetworkReciver* receiver) {
    return {HttpRequestType::GetRanking, "", receiver};
}

velmora::HttpRequest GetRankingPosition(INetworkReciver* receiver) {
    // One copy supplies id, name and score, so all three come from the same record.
    PlayerData player = CurrentPlayer();
    NetworkGetUserRanking body;
    static_cast<NetworkJson&>(body) = MakeEnvelope(player, BuildIsIos());
    body.name = player.playerName;
    // The ranking score is the player's money.
    body.score = player.money;
    return {HttpRequestType::GetRankingPosition, ToGeneralJson(body), receiver};
}

velmora::HttpRequest SetFacebookId(INetworkReciver* receiver, std::string_view facebookId) {
    NetworkSetFacebookId body;
    static_cast<NetworkJson&>(body) = MakeEnvelope(CurrentPlayer(), BuildIsIos());
    // The body needs its own string, since the view owns no text.
    body.facebook_id = std::string(facebookId);
    return {HttpRequestType::SetFacebookId, ToGeneralJson(body), receiver};
}

}  // namespace UserServiceRequests
}  // namespace velmora
