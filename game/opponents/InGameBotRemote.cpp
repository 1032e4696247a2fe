#include "game/opponents/InGameBotRemote.h"

#include "engine/core/Log.h"
#include "game/server_client/NetworkJson.h"
#include "game/wheel/WheelManager.h"

namespace velmora {
namespace {

std::string MoveJson(const NetworkMove& m) {
    return ToGeneralJson(m);
}

}  // namespace

InGameBotRemote::InGameBotRemote() {
    isBot = true;
}

void InGameBotRemote::OnDataReceived(const NetworkGameRoomData& room) {
    Log::Info("Proccessing data");
    for (const NetworkMove& m : room.moves) {
        if (m.move_id <= lastReadedMove)
            continue;
        lastReadedMove = m.move_id;
        if (m.turn != userTurn)
            continue;
        Log::Info("We found new Move: " + MoveJson(m));
        performMoves.push_back(m);
    }
    if (readyToMove && isWaitingForMove)
        AIMove();
}

void InGameBotRemote::AIMove() {
    if (!readyToMove)
        return;
    if (performMoves.empty()) {
        isWaitingForMove = true;
        return;
    }
    isWaitingForMove = false;
    const NetworkMove m = performMoves.front();
    Log::Info("Performing Move! " + MoveJson(m));
    const std::string text = m.ActionText();
    switch (m.state) {
        case 2:
            state = AI_bot_state::choose_vowel;
            action_result = text;
            performMoves.pop_front();
            break;
        case 4: {
            const bool right = text != INCORRECT_MESSAGE;
            state = AI_bot_state::correct_guess_sentence;
            action_result = right;
            Log::Info("Guessing serntence:  " + text +
                      "  With result: " + (right ? "True" : "False"));
            performMoves.pop_front();
            break;
        }
        case 5:
            if (state == AI_bot_state::spin_wheel) {
                // The consonant half of the same move.
                state = AI_bot_state::choose_letter;
                action_result = m.letter.value_or("");
                performMoves.pop_front();
            } else {
                state = AI_bot_state::spin_wheel;
                const WheelManager& wheel = WheelManager::Find();
                const auto id = std::atoi(text.c_str());
                const WheelPiece piece = wheel.GetWheelPiece(id);
                // A losing field is the whole move; a paying one stays for its consonant.
                if (WheelHelper::IsLoosingPiece(piece))
                    performMoves.pop_front();
                action_result = piece;
            }
            break;
        case 7:
            state = AI_bot_state::pass;
            performMoves.pop_front();
            break;
        default:
            // A kind we do not play: skipped, so it cannot hold up the moves behind it.
            performMoves.pop_front();
            AIMove();
            return;
    }
    SendStatusAndResultToGameController();
}

// The queue outlives the turn: a room answer may already hold this seat's moves of
// its next turn (the server plays on while we show the last moves), and emptying it
// would lose them for good, as lastReadedMove has moved past them. Each turn's moves
// end with the move that ends it, so the next turn starts at the right one.
void InGameBotRemote::EnableAI() {
    readyToMove = true;
    isWaitingForMove = true;
}

void InGameBotRemote::DisableAI() {
    readyToMove = false;
    isWaitingForMove = false;
}

}  // namespace velmora
