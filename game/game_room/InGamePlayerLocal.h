#pragma once

#include <string>
#include <variant>

#include "engine/scene/Weak.h"
#include "game/game_room/GameInfo.h"
#include "game/game_room/PlayerStates.h"
#include "game/wheel/WheelPiece.h"

namespace velmora {

class GameRoomAvatar;
class GameRoomController;

// What goes with a state: nothing, a decision or a verdict, a letter, or a won field.
using ActionResult = std::variant<std::monostate, bool, std::string, WheelPiece>;

// A seat in the game room. A human on this device is this class itself; computer and
// remote opponents derive from it. A player tells the engine what it did only by
// setting its state and action result and asking the engine to process the move.
class InGamePlayerLocal {
  public:
    InGamePlayerLocal() = default;
    virtual ~InGamePlayerLocal() = default;
    InGamePlayerLocal(const InGamePlayerLocal&) = delete;
    InGamePlayerLocal& operator=(const InGamePlayerLocal&) = delete;

    void SetGameRoomAvatar(GameRoomAvatar* view);
    GameRoomAvatar* GetGameRoomAvatar() const { return gameRoomAvatar.Get(); }

    const std::string& PlayerName() const { return name; }
    void SetPlayerName(std::string value);  // also on the seat
    int Money() const { return money; }
    void SetMoney(int value);  // never below 0; also on the seat

    void ZoomOut(bool immediately);
    void ZoomIn(bool immediately);

    bool IsYourTurn() const { return isYourTurn; }
    void SetIsYourTurn(bool value) { isYourTurn = value; }
    bool BoughtVowel() const { return boughtVowel; }
    void SetBoughtVowel(bool value) { boughtVowel = value; }
    bool SpinnedWheel() const { return spinnedWheel; }
    void SetSpinnedWheel(bool value) { spinnedWheel = value; }
    AI_bot_state State() const { return state; }
    void SetState(AI_bot_state value) { state = value; }
    const ActionResult& Action_result() const { return action_result; }
    void SetAction_result(ActionResult value) { action_result = std::move(value); }
    bool IsBot() const { return isBot; }
    void SetIsBot(bool value) { isBot = value; }

    // The seat's picture and frame colour (none and BLUE without a seat).
    std::string Avatar() const;
    FrameColor FrameType() const;

    void SetGameRoomController(GameRoomController* engine) { gameRoomController = engine; }
    GameRoomController* GetGameRoomController() const { return gameRoomController; }
    void SendStatusAndResultToGameController();

    // Turn start.
    virtual void ResetState() {}
    // The engine ends this player's turn.
    virtual void EndTurn() {}
    virtual void SetGameInfo(const GameInfo& info) { gameInfo = info; }
    const GameInfo& GetGameInfo() const { return gameInfo; }

  protected:
    GameRoomController* gameRoomController = nullptr;
    WeakRef<GameRoomAvatar> gameRoomAvatar;
    GameInfo gameInfo;
    int money = 0;
    std::string name;
    bool isBot = false;
    bool isYourTurn = false;
    bool boughtVowel = false;
    bool spinnedWheel = false;
    AI_bot_state state = AI_bot_state::unknown_minus_1;
    ActionResult action_result;
};

// What computer and remote opponents add. The engine calls AIMove whenever such a
// player is to take its next step; the player answers through its state.
class IPlayerAI {
  public:
    virtual ~IPlayerAI() = default;
    // A move is ready (asked only in the online modes).
    virtual bool HaveNextMove() const = 0;
    // Moves up to this id are already applied (a resumed friends game).
    virtual void SetMoveID(int moveId) = 0;
    // Set the next state and action result and process the move, now or when ready.
    virtual void AIMove() = 0;
    // The player's turn has begun.
    virtual void EnableAI() = 0;
    // The player's turn is over.
    virtual void DisableAI() = 0;
};

}  // namespace velmora
