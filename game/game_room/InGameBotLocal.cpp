/*
 * Plays a computer opponent's turn one step at a time. EnableAI waits and then runs AIMove, which
 * makes next_state the current state, reads the board, takes a decision, stores it in
 * action_result, chooses the following state and reports to the game controller. One EnableAI
 * leads to one step. SetGameInfo and Setup have to supply the profile and the wheel fields first,
 * and ResetState puts the steps back to the beginning.
 */
#include "game/game_room/InGameBotLocal.h"

#include "engine/core/Log.h"
#include "game/game_room/GameRoomAvatar.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/GameRoomInterfaces.h"
#include "game/localization/LettersArrays.h"

namespace velmora {

InGameBotLocal::InGameBotLocal(IGameRoomBoard* board, RandomGenerator& rng)
    : vowels(LettersArrays::GetVowelsArray()),
      consonants(LettersArrays::GetConsonantsArray()),
      board_(board),
      rng_(&rng) {
    isBot = true;
}

void InGameBotLocal::SetGameInfo(const GameInfo& info) {
    InGamePlayerLocal::SetGameInfo(info);
    profile.Load(info.worldId, info.levelType);
    profile.DrawChances(*rng_);
}

// Hint fields are left out, so a computer opponent never draws one: 12 fields with 1 hint leave 11
// to choose from.
void InGameBotLocal::Setup(const std::vector<WheelPiece>& pieces) {
    wheelPieces.clear();
    for (const WheelPiece& piece : pieces)
        if (piece.Type() != WheelPieceType::Hint)
            wheelPieces.push_back(piece);
}

void InGameBotLocal::ResetState() {
    action_result = std::monostate{};
    state = AI_bot_state::unknown_minus_1;
    next_state = AI_bot_state::unknown_minus_1;
    boughtVowel = false;
}

// Cancelling the timer stops a step that is already waiting. The state set here has no case of its
// own in AIMove, so it leads to no decision.
void InGameBotLocal::EndTurn() {
    next_state = AI_bot_state::unknown_minus_2;
    state = AI_bot_state::unknown_minus_2;
    moveTimer_.Cancel();
}

Component* InGameBotLocal::WaitHost() const {
    if (GameRoomAvatar* view = GetGameRoomAvatar())
        return view;
    return gameRoomController;
}

// The delay is worked out from state, which is still the last step made, because AIMove takes over
// next_state only when it runs. With no host to wait on, the step runs at once, inside this call.
void InGameBotLocal::EnableAI() {
    moveTimer_.Cancel();
    Component* host = WaitHost();
    if (!host) {
        AIMove();
        return;
    }
    // The timer is this player's own: it cannot call a player that has gone.
    moveTimer_.Start(*host, GameplayHelper::GetTime(state, boughtVowel, spinnedWheel),
                     [this] { AIMove(); });
}

BoardView InGameBotLocal::ReadBoard() const {
    BoardView view;
    if (!board_)
        return view;
    view.notGuessedVowels = board_->NotGuessedVowels();
    view.notGuessedConsonants = board_->NotGuessedConsonants();
    view.usedCharacters = board_->UsedCharacters();
    view.notGuessedCharactersAmount = board_->NotGuessedCharactersAmount();
    view.allLettersAmount = board_->GetAllLettersAmountInSentence();
    return view;
}

void InGameBotLocal::AIMove() {
    using S = AI_bot_state;
    state = next_state;
    action_result = std::monostate{};
    const BoardView view = ReadBoard();
    switch (state) {
        case S::unknown_minus_1:
            next_state = S::want_to_buy_vowel;
            break;
        case S::want_to_buy_vowel: {
            // With money at 150 and a price of 200, action_result becomes false and the turn goes
            // on to guessing the sentence.
            const int price = gameRoomController ? gameRoomController->VowelPrice() : 200;
            // The draw is made only when buying is possible at all.
            const bool buy = money >= price && !view.notGuessedVowels.empty() &&
                             rng_->Range(0.f, 1.f) <= profile.chance_to_buy_vowels;
            if (buy)
                boughtVowel = true;
            action_result = buy;
            next_state = buy ? S::choose_vowel : S::want_to_guess_sentence;
            break;
        }
        case S::choose_vowel:
            if (auto letter =
                    ChooseBotLetter(profile.chance_to_get_correct_vowel, view.notGuessedVowels,
                                    vowels, view.usedCharacters, *rng_))
                action_result = *letter;
            next_state = S::want_to_guess_sentence;
            break;
        case S::want_to_guess_sentence: {
            const bool solve = BotSolvingDraw(profile, view, false, *rng_);
            action_result = solve;
            // With no hidden consonant left, a spin could not be followed by a correct letter, so
            // the turn passes instead.
            if (solve)
                next_state = S::correct_guess_sentence;
            else
                next_state = view.notGuessedConsonants.empty() ? S::pass : S::spin_wheel;
            break;
        }
        case S::correct_guess_sentence:
            action_result = BotSolvingDraw(profile, view, true, *rng_);
            break;
        case S::spin_wheel:
            // An empty list has nothing to index. action_result then holds no value, yet the step
            // is still reported and choose_letter follows.
            if (!wheelPieces.empty()) {
                const WheelPiece& piece = wheelPieces[rng_->Below(wheelPieces.size())];
                Log::Info("Selected Wheel: " + std::string(WheelPieceTypeName(piece.Type())));
                action_result = piece;
            }
            next_state = S::choose_letter;
            break;
        case S::choose_letter:
            if (auto letter =
                    ChooseBotLetter(profile.chance_get_correct_letter, view.notGuessedConsonants,
                                    consonants, view.usedCharacters, *rng_))
                action_result = *letter;
            next_state = S::pass;
            break;
        default:
            break;
    }
    // Sent last, so that state, next_state and action_result already belong together when the
    // controller is told.
    SendStatusAndResultToGameController();
}

}  // namespace velmora
