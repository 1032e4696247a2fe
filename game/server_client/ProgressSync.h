#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "game/player_state/PlayerData.h"
#include "game/server_client/HttpTypes.h"

namespace velmora {

// Pushes the player's progress to the game server at every save of the record made
// while logged in, and the avatar when the player picks a new one. Nobody waits for
// these answers. A run-wide service on "Utilities"; every ServerCommunication makes
// sure it exists, so it is there before the first login can succeed.
class ProgressSync : public Component {
  public:
    static ProgressSync* Instance();

    // SetAvatar, when logged in; otherwise nothing.
    static void SendAvatar(GENDER gender, int avatar);
    // The SaveProgress request for this record (its save date is the body's date).
    static velmora::HttpRequest MakeSaveProgressRequest(const PlayerData& player);

  protected:
    void Awake() override;

  private:
    Subscription onSave_;
};

// Bodies of the other user services, filled from the player's record; the screens
// that send them (ranking, friends lobby) add themselves as receivers.
namespace UserServiceRequests {
velmora::HttpRequest GetRanking(INetworkReciver* receiver);
velmora::HttpRequest GetRankingPosition(INetworkReciver* receiver);
velmora::HttpRequest SetFacebookId(INetworkReciver* receiver, std::string_view facebookId);
}  // namespace UserServiceRequests

}  // namespace velmora
