#pragma once

#include <deque>
#include <string>

#include "game/game_room/InGamePlayerLocal.h"
#include "game/server_client/NetworkRoomData.h"

namespace velmora {

// A seat played on another device (or by the server). Its moves arrive with the room
// data while it is on turn and are performed one step at a time through the same
// state codes as any player, so the engine shows and pays them as it does here.
class InGameBotRemote : public InGamePlayerLocal, public IPlayerAI {
  public:
    static constexpr const char* INCORRECT_MESSAGE = "ZZZZZZZ";

    InGameBotRemote();

    void Setup(int turn) { userTurn = turn; }
    int UserTurn() const { return userTurn; }
    // Queues this seat's moves that are new.
    void OnDataReceived(const NetworkGameRoomData& room);

    bool HaveNextMove() const override { return !performMoves.empty(); }
    void SetMoveID(int moveId) override { lastReadedMove = moveId; }
    void AIMove() override;
    void EnableAI() override;
    void DisableAI() override;
    void ResetState() override { state = AI_bot_state::unknown_minus_1; }
    void EndTurn() override {}

    int LastReadedMove() const { return lastReadedMove; }

  private:
    int userTurn = 0;
    int lastReadedMove = -1;
    std::deque<NetworkMove> performMoves;
    bool readyToMove = false;
    bool isWaitingForMove = false;
};

}  // namespace velmora
