#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/rules/TurnRules.h"

// One online room's moves judged by the rules of a turn: the same rules the turn
// engine plays by, over the room's plain state. velmora-server keeps the state in its
// store and asks this for every move; tests play the client's engine against it.

namespace velmora::rules {

// Move kinds on the wire (the state codes of the same steps).
namespace WireKind {
constexpr int ChooseVowel = 2;
constexpr int GuessSentece = 4;
constexpr int SpinWheel = 5;
constexpr int ChooseLetter = 6;
constexpr int Pass = 7;
}  // namespace WireKind

// "ZZZZZZZ": what a wrong solution carries on the wire.
inline constexpr const char* kIncorrectSolution = "ZZZZZZZ";

// A move as the referee reads it; `action` is the move's outcome as text (a number in
// decimal, a bool as "true"/"false").
struct WireMove {
    int state = 0;
    std::string action;
    std::optional<std::string> letter;
};

// What the room plays with: its sentence as the question file has it (a solution
// must equal it), its wheel, and its language's letters and amounts.
struct RoomRules {
    std::string sentence;
    std::string language;
    std::vector<int> wheel;  // field numbers in wheel order
    std::vector<std::string> vowels;
    std::vector<std::string> consonants;

    bool HoldsField(int type) const;
    bool IsVowel(const std::string& letter) const;
    bool IsConsonant(const std::string& letter) const;
    // A field's effect and amount in the room's language.
    static CashType CashOf(int type);
    int ValueOf(int type) const;
};

struct SeatState {
    int money = 0;
    bool connected = true;
    int missedTurns = 0;  // turns in a row that ran out
};

struct RefereeState {
    BoardState board;
    std::vector<SeatState> seats;
    int turn = 0;
    bool spunThisTurn = false;
    bool boughtVowelThisTurn = false;
    bool finished = false;
    int winner = -1;  // seat index; -1 none

    static RefereeState Start(const RoomRules& rules, int seats);
};

// Why a move was refused; every refusal leaves the state as it was.
enum class MoveVerdict {
    Accepted = 0,
    UnknownKind = -30,
    UnknownField = -31,
    NotALetter = -32,      // not a consonant (vowel) of the language, or missing
    LetterNamed = -33,     // named before
    CannotBuyVowel = -34,  // under 200, bought this turn already, or none hidden
    CannotSpin = -35,      // spun this turn already, or no consonant hidden
    GameOver = -36,
};

struct MoveOutcome {
    MoveVerdict verdict = MoveVerdict::Accepted;
    bool turnPassed = false;
    bool solved = false;
    int uncovered = 0;
};

// Judges and applies the move of the seat on turn. The caller checks first that the
// sender holds that seat and that the move is the next in sequence.
MoveOutcome ApplyMove(const RoomRules& rules, RefereeState& state, const WireMove& move);

// Ends the turn of the seat on turn (a pass, a wrong letter, a losing field): the next
// seat takes it with the turn's chances fresh.
void PassTurn(RefereeState& state);

// Whether a move's text counts as the room's solution.
bool IsRightSolution(const RoomRules& rules, const std::string& text);

}  // namespace velmora::rules
