#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Node.h"
#include "game/server_client/NetworkRoomData.h"

namespace velmora {

class GameRoomController;
class GameRoomSetup;
class NetworkRoomConnection;

// The online half of the game room: every step of the local player goes to the server
// room before the engine applies it, and while a remote seat is on turn the room is
// asked for every 2 s and its new moves handed to that seat. Sits beside the engine
// and the set-up; does nothing outside the online modes.
class OnlineRoomSync : public Behaviour {
  public:
    static constexpr float kPollSeconds = 2.f;
    static constexpr const char* kPollInvoke = "OnlineRoomSync.UpdateGameRoom";
    static constexpr const char* kMainMenuScene = "MainMenu";
    static constexpr const char* kResendInvoke = "OnlineRoomSync.Resend";
    // A server that restarts, or a lost answer, is tried again this many times (each
    // after a poll interval) before the player is told of network problems. A move
    // sent again is acknowledged by the server once more, never stored twice.
    static constexpr int kRetries = 5;

    // Leaves the room for the menu after the network-problems panel; the room's own
    // scene loader when set.
    std::function<void(std::string_view)> loadScene;

    void SendLocalPlayerMove();
    void UpdateGameRoom();
    void FastGameRoomUpdated(bool received, std::optional<NetworkGameRoomData> data);
    void OnSetMoveResponse(bool ok);
    // A friends game opened again: the letters of the moves up to the player's own
    // last one are uncovered at once, and play goes on after it (Connect sets this as
    // the engine's setupGameState).
    void SetupGameState();
    // Each seat's money after the room's moves up to `lastMoveId` (none: 0), counted
    // from 0 by the rules the server judges with.
    static std::vector<int> MoneyUpTo(const NetworkGameRoomData& room, int lastMoveId,
                                      std::string_view upperSentence, const std::string& language);

    // The room as last heard of.
    const NetworkGameRoomData* Room() const;
    int ProblemsShown() const { return problemsShown_; }
    // Moves not yet acknowledged by the server.
    bool HasUnsentMoves() const { return !outbox_.empty() || moveInFlight_; }

  protected:
    void Awake() override;

  private:
    // A room request is on its way: polls wait for its answer.
    bool isRoomRequested_ = false;
    // Local moves sent this level.
    int sendLocalDataIndex_ = 0;
    void ShowNetworkProblems();
    void Connect();
    void SendHead();

    GameRoomController* engine_ = nullptr;
    GameRoomSetup* setup_ = nullptr;
    NetworkRoomConnection* connection_ = nullptr;
    int problemsShown_ = 0;
    // Moves go one at a time, in order: the next only once the last is acknowledged.
    std::deque<NetworkMove> outbox_;
    bool moveInFlight_ = false;
    int moveFailures_ = 0;
    int pollFailures_ = 0;
    int lastSentId_ = 0;
};

}  // namespace velmora
