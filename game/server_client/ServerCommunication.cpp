#include "game/server_client/ServerCommunication.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/player_state/Globals.h"
#include "game/player_state/SaveDate.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkMessages.h"
#include "game/server_client/ProgressSync.h"

namespace velmora {
namespace {

// A date that does not read counts as long ago: a server copy with a bad date never
// replaces the local one, and a local copy with a bad date yields to any valid one.
LocalDateTime DateOr1900(std::string_view text) {
    return ParseSaveDate(text).value_or(LocalDateTime{1900, 1, 1, 0, 0, 0});
}

NetworkJson Envelope() {
    PlayerData player;
    if (UserPreferences* prefs = UserPreferences::Instance())
        player = prefs->playerData;
    bool ios = Globals::Existing() ? Globals::Existing()->ios : Globals::platform().ios;
    return MakeEnvelope(player, ios);
}

void Send(velmora::HttpRequest request) {
    if (HttpNetworkManager* manager = HttpNetworkManager::Instance())
        manager->HttpRequest(std::move(request));
}

}  // namespace

void ServerCommunication::Awake() {
    ProgressSync::Instance();
}

void ServerCommunication::LoginUser(ILoginResponse* receiver) {
    loginResponse_.Reset(receiver);
    NetworkLogin body;
    static_cast<NetworkJson&>(body) = Envelope();
    Send({HttpRequestType::Login, ToPlainJson(body), this});
}

void ServerCommunication::RegisterUser(IRegisterResponse* receiver, std::string_view nickname) {
    registerResponse_.Reset(receiver);
    NetworkRegister body;
    static_cast<NetworkJson&>(body) = Envelope();
    body.name = std::string(nickname);
    Send({HttpRequestType::Register, ToPlainJson(body), this});
}

void ServerCommunication::OnMessageReceived(const HttpResponse& response) {
    httpResponse = response;
    if (response.requestType == HttpRequestType::Login)
        OnLoginResponse(response);
    else if (response.requestType == HttpRequestType::Register)
        OnRegisterResponse(response);
}

void ServerCommunication::OnLoginResponse(const HttpResponse& response) {
    if (response.IsError()) {
        Report(response.GetErrorType() == HttpResponseResult::HttpError
                   ? LOGIN_RESPONSE::HTTP_ERROR
                   : LOGIN_RESPONSE::NETWORK_ERROR);
        return;
    }
    if (response.GetDataError().result == LOGIN_USER_NOT_EXISTS) {
        Report(LOGIN_RESPONSE::USER_NOT_EXISTS);
        return;
    }

    auto server = JsonDecoder::FromJson<NetworkUserPreferences>(response.data);
    if (UserPreferences* prefs = UserPreferences::Instance()) {
        PlayerData& local = prefs->playerData;
        LocalDateTime serverDate = DateOr1900(server.date.value_or(""));
        LocalDateTime localDate = DateOr1900(local.saveDate);
        if (serverDate > localDate) {
            local.playerName = server.name.value_or("");
            // Money is never negative; a negative score is no amount, so the local
            // money stays rather than dropping to 0.
            if (server.score >= 0)
                local.money = server.score;
            // A gender we do not know would break the avatar lookups; keep ours.
            if (server.gender == static_cast<int>(GENDER::MALE) ||
                server.gender == static_cast<int>(GENDER::FEMALE))
                local.playerGender = static_cast<GENDER>(server.gender);
            local.playerAvatar = server.avatar;
            local.currentWorld = server.world;
            local.currentLevel = server.level;
            local.currentLevelTransition = server.transitions;
            // Before the flag is set, so this save does not push the copy straight back.
            prefs->Save();
        }
    }
    if (Globals* globals = Globals::Instance())
        globals->serverLoggedIn = true;
    Report(LOGIN_RESPONSE::SUCCESS);
}

void ServerCommunication::OnRegisterResponse(const HttpResponse& response) {
    if (response.IsError()) {
        Report(response.GetErrorType() == HttpResponseResult::HttpError
                   ? REGISTER_RESPONSE::HTTP_ERROR
                   : REGISTER_RESPONSE::NETWORK_ERROR);
        return;
    }
    auto reply = FromPlainJson<NetworkNicknameError>(response.data);
    if (!reply) {
        // An empty or unreadable answer says nothing about the nick; taking it for a
        // created account would leave the player without one.
        Log::Warning("ServerCommunication: unreadable registration reply");
        Report(REGISTER_RESPONSE::HTTP_ERROR);
        return;
    }
    if (reply->err_code >= 0)
        Report(REGISTER_RESPONSE::SUCCESS);
    else if (reply->err_code == -1)
        Report(REGISTER_RESPONSE::BAD_WORDS);
    else if (reply->err_code == -2)
        Report(REGISTER_RESPONSE::NICKNAME_TAKEN);
    // Any other refusal has no answer the nick panel could show.
}

void ServerCommunication::Report(LOGIN_RESPONSE outcome) {
    if (ILoginResponse* receiver = loginResponse_.Get())
        receiver->OnLoginResponse(outcome);
}

void ServerCommunication::Report(REGISTER_RESPONSE outcome) {
    if (IRegisterResponse* receiver = registerResponse_.Get())
        receiver->OnRegisterResponse(outcome);
}

}  // namespace velmora
