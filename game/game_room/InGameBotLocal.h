#pragma once

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/Timer.h"
#include "game/game_room/BotProfile.h"
#include "game/game_room/InGamePlayerLocal.h"

namespace velmora {

class Component;
class IGameRoomBoard;

// A story-mode computer opponent. Each step of its turn is one draw against the
// chances of its profile; it sees the sentence only through the board's lists of
// hidden letters and counts. It answers the engine like any player: set the state and
// the action result, then ask the engine to process the move.
class InGameBotLocal : public InGamePlayerLocal, public IPlayerAI {
  public:
    explicit InGameBotLocal(IGameRoomBoard* board, RandomGenerator& rng = Random::General());

    // Loads the two profiles of the level and draws this opponent's chances.
    void SetGameInfo(const GameInfo& info) override;
    // The fields it can land on: the wheel's, without the hint fields.
    void Setup(const std::vector<WheelPiece>& pieces);

    void ResetState() override;
    void EndTurn() override;

    bool HaveNextMove() const override { return true; }
    void SetMoveID(int) override {}
    // The first step of a turn follows after GameplayHelper::GetTime, on the seat's
    // view (or the engine when the seat has none), so stopping that view cancels it,
    // and so does the end of the turn or of this player.
    void EnableAI() override;
    void DisableAI() override {}
    void AIMove() override;

    AI_bot_state next_state = AI_bot_state::unknown_minus_1;
    BotProfile profile;
    std::vector<WheelPiece> wheelPieces;
    // The language's letters; the run's alphabets unless a test hands in its own.
    std::vector<std::string> vowels;
    std::vector<std::string> consonants;

  private:
    Component* WaitHost() const;
    BoardView ReadBoard() const;

    IGameRoomBoard* board_;
    RandomGenerator* rng_;
    Timer moveTimer_;
};

}  // namespace velmora
