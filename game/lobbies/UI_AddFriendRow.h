#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace velmora {

class InputField;
class ServerSocialSdk;
class Text;

// The friends lobby's "add friend" row on a desktop, whose friends are the game
// server's own: type a nick and send a request; the players who asked you are listed
// with an accept button. Hidden where the social network keeps the friends itself.
//
//   UI_AddFriendRow
//     NickField (InputField: Text, Placeholder)   AddButton   Message
//     Requests/Request_1..3 (Nick, AcceptButton)
class UI_AddFriendRow : public Behaviour {
  public:
    static constexpr const char* kTemplate = "UI_AddFriendRow";
    static constexpr int kShownRequests = 3;
    static void RegisterTemplates();

    InputField* nickField = nullptr;
    Text* message = nullptr;
    std::vector<std::string> waiting;  // nicks that asked the player

    void OnAdd();
    void OnAccept(int index);
    void RefreshRequests();
    // The string key of the message an err_code of the server gives.
    static const char* MessageKeyFor(int errCode, bool accepting);

  protected:
    void Awake() override;
    void Start() override;

  private:
    ServerSocialSdk* Sdk() const;
    void Say(const char* key);
    void ShowRequests();
    bool busy_ = false;
};

}  // namespace velmora
