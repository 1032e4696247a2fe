/*
 * Judges one move at a time against the room's state and applies it if the rules allow. ApplyMove
 * first makes sure the game is still on, then branches by the kind of move. Within a branch all
 * checks come before the first write to the state, and new checks must keep to that order. A miss,
 * a losing field, a wrong solution or a pass ends in PassTurn, while a hit keeps the turn and may
 * finish the game.
 */
#include "game/rules/RoomReferee.h"

#include <algorithm>

#include "engine/core/Numbers.h"
#include "game/localization/TextCase.h"
#include "game/wheel/WheelManager.h"
#include "game/wheel/WheelValues.h"

namespace velmora::rules {
namespace {

// The comparison is exact, so a letter must arrive in the same case as in the room's lists.
bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

bool RoomRules::HoldsField(int type) const {
    return std::find(wheel.begin(), wheel.end(), type) != wheel.end();
}

bool RoomRules::IsVowel(const std::string& letter) const {
    return Contains(vowels, letter);
}

bool RoomRules::IsConsonant(const std::string& letter) const {
    return Contains(consonants, letter);
}

CashType RoomRules::CashOf(int type) {
    // The catalogue is built on the first call and kept. A number it does not hold counts as plain
    // Cash, so ApplyMove asks HoldsField first.
    static const std::vector<WheelPiece> catalogue = AuthoredWheelPieces();
    for (const WheelPiece& p : catalogue)
        if (static_cast<int>(p.pieceType) == type)
            return p.cashType;
    return CashType::Cash;
}

int RoomRules::ValueOf(int type) const {
    return WheelValues::Get(static_cast<WheelPieceType>(type), language);
}

RefereeState RefereeState::Start(const RoomRules& rules, int seats) {
    RefereeState s;
    // The board works on the upper-case sentence, made by the language's own case rules, while
    // rules.sentence keeps its spelling for IsRightSolution.
    s.board = BoardState::FromSentence(ToUpper(rules.sentence, rules.language));
    // A negative count gives no seats, and with no seats ApplyMove refuses each move as GameOver.
    s.seats.assign(static_cast<size_t>(std::max(seats, 0)), SeatState{});
    return s;
}

void PassTurn(RefereeState& state) {
    state.turn = NextTurn(state.turn, static_cast<int>(state.seats.size()));
    // Both flags belong to the turn and not to the seat, so they must be cleared whenever the turn
    // moves on.
    state.spunThisTurn = false;
    state.boughtVowelThisTurn = false;
}

bool IsRightSolution(const RoomRules& rules, const std::string& text) {
    // Case, spaces and punctuation must all match. The first test keeps an empty move from solving
    // a room that has no sentence.
    return !rules.sentence.empty() && text == rules.sentence;
}

MoveOutcome ApplyMove(const RoomRules& rules, RefereeState& state, const WireMove& move) {
    MoveOutcome out;
    // The outcome's other fields still have their defaults here, because each refusal comes before
    // they are set.
    auto refuse = [&](MoveVerdict v) {
        out.verdict = v;
        return out;
    };
    if (state.finished)
        return refuse(MoveVerdict::GameOver);
    // Guards the index below against a turn outside the seats.
    if (state.turn < 0 || state.turn >= static_cast<int>(state.seats.size()))
        return refuse(MoveVerdict::GameOver);
    SeatState& seat = state.seats[static_cast<size_t>(state.turn)];
    BoardState& board = state.board;

    // The winner is the seat on turn, so this may only run on paths that have not called PassTurn.
    auto finishIfSolved = [&] {
        if (board.IsSolved()) {
            state.finished = true;
            state.winner = state.turn;
            out.solved = true;
        }
    };

    switch (move.state) {
        case WireKind::ChooseVowel: {
            const std::string& vowel = move.action;
            if (!rules.IsVowel(vowel))
                return refuse(MoveVerdict::NotALetter);
            // The order of the checks decides the verdict: a vowel named before gives LetterNamed
            // even if the seat could not pay for it.
            if (board.IsUsed(vowel))
                return refuse(MoveVerdict::LetterNamed);
            const bool hidden = !board.HiddenOf(rules.vowels).empty();
            if (!CanBuyVowel(!state.boughtVowelThisTurn, seat.money, hidden))
                return refuse(MoveVerdict::CannotBuyVowel);
            state.boughtVowelThisTurn = true;
            // Paid whether or not the vowel is there.
            seat.money = ClampMoney(static_cast<std::int64_t>(seat.money) - kVowelPrice);
            out.uncovered = board.Uncover(vowel);
            if (out.uncovered == 0) {
                PassTurn(state);
                out.turnPassed = true;
            } else {
                // The turn goes on after a hit, but boughtVowelThisTurn stays set, so a second
                // vowel has to wait for a later turn.
                finishIfSolved();
            }
            return out;
        }
        case WireKind::SpinWheel: {
            // Text that is not a number gives no value and is refused just like a field the room's
            // wheel does not hold.
            const std::optional<int> field = ParseInt<int>(move.action);
            if (!field || !rules.HoldsField(*field))
                return refuse(MoveVerdict::UnknownField);
            // Tested before the field's effect is looked at, so even a losing field is refused
            // once no consonant is hidden.
            const bool consonantHidden = !board.HiddenOf(rules.consonants).empty();
            if (!CanSpinWheel(!state.spunThisTurn, consonantHidden))
                return refuse(MoveVerdict::CannotSpin);
            const CashType cash = RoomRules::CashOf(*field);
            const int value = rules.ValueOf(*field);
            if (IsLosingField(cash)) {
                // A losing field names no letter.
                if (move.letter && !move.letter->empty())
                    return refuse(MoveVerdict::NotALetter);
                seat.money = MoneyAfterLosingField(cash, value, seat.money);
                // spunThisTurn need not be set on this path, since PassTurn would clear it at
                // once.
                PassTurn(state);
                out.turnPassed = true;
                return out;
            }
            if (!move.letter || !rules.IsConsonant(*move.letter))
                return refuse(MoveVerdict::NotALetter);
            if (board.IsUsed(*move.letter))
                return refuse(MoveVerdict::LetterNamed);
            // Stays set while the seat keeps the turn: after a hit it may still buy a vowel, solve
            // or pass, but not spin again.
            state.spunThisTurn = true;
            out.uncovered = board.Uncover(*move.letter);
            // Comes after Uncover because the new amount depends on how many letters were found,
            // which may be 0.
            seat.money = MoneyAfterConsonant(cash, value, out.uncovered, seat.money);
            if (out.uncovered == 0) {
                PassTurn(state);
                out.turnPassed = true;
            } else {
                finishIfSolved();
            }
            return out;
        }
        case WireKind::GuessSentece:
            if (IsRightSolution(rules, move.action)) {
                // Uncovering the whole board first is what lets finishIfSolved see it as solved.
                // The outcome's uncovered count stays 0 on this path.
                board.UncoverAll();
                finishIfSolved();
            } else {
                // A wrong solution costs the turn but no money.
                PassTurn(state);
                out.turnPassed = true;
            }
            return out;
        case WireKind::Pass:
            // A pass has no conditions of its own and is accepted before or after a spin or a
            // bought vowel.
            PassTurn(state);
            out.turnPassed = true;
            return out;
        // ChooseLetter also ends up here: a consonant is not a move of its own but travels in the
        // letter field of SpinWheel.
        default:
            return refuse(MoveVerdict::UnknownKind);
    }
}

}  // namespace velmora::rules
