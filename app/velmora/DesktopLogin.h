#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/InstallId.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/localization/TextCase.h"
#include "game/player_state/UserPreferences.h"
#include "game/server_client/ServerCommunication.h"

namespace velmora::desktop {

// A desktop has no platform game service to sign in to. Until it has a device account
// of its own, each install makes up a random account id at its first start and keeps
// it in the record.
inline constexpr const char* kDesktopUserName = "LocalUser";
// Earlier desktop builds wrote this one id into every record, so every desktop
// player shared one account on a server (and could be handed another's progress at
// login); such a record gets an id of its own.
inline constexpr const char* kSharedDesktopUserId = "2137";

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
            // Kept by the record's next save (every quit saves); a Save() here would
            // also move the save date the login compares with the server's copy.
            if (player.userId.empty() || player.userId == kSharedDesktopUserId)
                player.userId = NewInstallId();
        }
        communication->LoginUser(this);
    }
};

}  // namespace velmora::desktop
