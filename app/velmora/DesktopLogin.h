#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/localization/TextCase.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/ServerCommunication.h"

namespace velmora::desktop {

// A desktop has no platform game service to sign in to; it plays the development
// machine's account, as the sign-in's stand-in for editors does.
inline constexpr const char* kDesktopUserName = "LocalUser";
inline constexpr const char* kDesktopUserId = "2137";

// Logs the player in to the game server in the background, once, while the game is
// already playing. The game does not wait for it: without a server it plays on and
// only the log says so.
class ServerLogin : public Behaviour, public ILoginResponse {
  public:
    static constexpr const char* kNodeName = "ServerLogin";

    // On a persistent node, so a change of scene does not drop the answer.
    static ServerLogin* Start(World& world) {
        Node* host = world.persistentRoot().Find(kNodeName);
        if (!host)
            host = world.persistentRoot().AddChild(kNodeName);
        if (auto* existing = host->GetComponent<ServerLogin>())
            return existing;
        return host->AddComponent<ServerLogin>();
    }

    void OnLoginResponse(LOGIN_RESPONSE response) override {
        switch (response) {
            case LOGIN_RESPONSE::SUCCESS:
                Log::Info("Game server: logged in");
                if (auto* prefs = UserPreferences::Instance())
                    prefs->Save();
                break;
            case LOGIN_RESPONSE::USER_NOT_EXISTS:
                // The nick panel registers new players; until it exists the game
                // plays offline.
                Log::Warning("Game server: no account for this player yet; playing offline");
                break;
            case LOGIN_RESPONSE::NETWORK_ERROR:
            case LOGIN_RESPONSE::HTTP_ERROR:
                Log::Warning("Game server: cannot log in; playing offline");
                break;
        }
        done = true;
    }

    bool done = false;

  protected:
    void Awake() override {
        auto* communication = node()->GetComponent<ServerCommunication>();
        if (!communication)
            communication = node()->AddComponent<ServerCommunication>();
        if (auto* prefs = UserPreferences::Instance()) {
            PlayerData& player = prefs->playerData;
            if (player.playerName.empty())
                player.playerName = ToUpper(kDesktopUserName, "en");
            if (player.userId.empty())
                player.userId = kDesktopUserId;
        }
        communication->LoginUser(this);
    }
};

}  // namespace velmora::desktop
