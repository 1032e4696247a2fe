#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "game/server_client/HttpTypes.h"
#include "game/server_client/NetworkRoomData.h"

namespace velmora {

class AvatarsLottery;
class Canvas;
class CanvasGroup;
class Text;

// One seat of the search: a reel of avatars until its player is known, then the
// player's picture and name.
class UI_FastGamePlayerSpot : public Behaviour {
  public:
    AvatarsLottery* avatarsLottery = nullptr;
    CanvasGroup* namedFrameCanvasGroup = nullptr;
    Text* nameText = nullptr;
    bool IsInitialized = false;
    bool IsSet = false;

    static UI_FastGamePlayerSpot* Build(Node& parent, std::string name);

    void Initialize(const std::string& picture, const std::string& name);
    void Initialize();
    void SetAvatar(const std::string& picture, const std::string& name);
    void Reset();
};

// The fast game's search: asks the server for a room, shows its four seats filling
// and, once the room has started, sends the player into the game room.
class FastGameCreator : public Component, public INetworkReciver {
  public:
    static constexpr int USERS_AMOUNT = 4;
    static constexpr float UPDATE_INTERVAL = 2.5f;
    static constexpr float kFadeSeconds = 0.4f;
    static constexpr const char* kNodeName = "FastGameCreator";
    static constexpr const char* kPollInvoke = "FastGameCreator.Poll";
    static constexpr const char* kLoadInvoke = "FastGameCreator.Load";
    static constexpr const char* kGameRoomScene = "GameRoom";

    std::array<UI_FastGamePlayerSpot*, USERS_AMOUNT> playersSpots{};
    Canvas* canvas = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    std::optional<NetworkGameRoomData> data;
    int roomID = 0;
    bool isLoadingLevel = false;
    bool IsVisible = false;
    // The multiplayer menu brings its mode buttons back (Close).
    std::function<void()> onClosed;
    // Loads the game room; the world's scene loader when unset.
    std::function<void(std::string_view)> loadScene;

    // The panel under `parent`, hidden.
    static FastGameCreator* Build(Node& parent);

    void Show();
    void Hide();
    void Close();
    void OnMessageReceived(const HttpResponse& response) override;

  private:
    void OnFirstAnswer(const HttpResponse& response);
    void OnRoomAnswer(const HttpResponse& response);
    void SetupSpots();
    void UpdateSpots();
    void CheckGameState();
    void RequestRoom();
    void MoveToGameRoom();
    void ShowProblems();

    Subscription closeClick_;
};

}  // namespace velmora
