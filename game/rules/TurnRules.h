#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/wheel/WheelPiece.h"

// The rules of a turn as plain functions over plain values: what a field pays or
// takes, which letters may be named, who moves next and when the board is solved.
// The turn engine keeps the timing and the drawing and asks these; velmora-server's
// referee asks the same ones, so the two can never disagree on a move.

namespace velmora::rules {

constexpr int kVowelPrice = 200;

// Money is a 32-bit amount that never goes below 0.
int ClampMoney(std::int64_t value);

// Bankrupt, a percentage loss, a fixed loss or a lost turn.
bool IsLosingField(CashType cash);
// Money after landing on a losing field: Bankrupt 0, MinusPercent the kept percentage
// (rounded down, in single precision), MinusCash less the amount, never below 0.
int MoneyAfterLosingField(CashType cash, int value, int money);
// Money after naming a consonant found `count` times on a field: cash fields pay the
// value for every tile, hint fields pay hints instead of money.
int MoneyAfterConsonant(CashType cash, int value, int count, int money);
// Hints won with a consonant found `count` times.
int HintsAfterConsonant(CashType cash, int count);

// The seat after `turn` among `seats`, wrapping round.
int NextTurn(int turn, int seats);

// Buying a vowel needs the chance this turn, the price and a vowel still hidden.
bool CanBuyVowel(bool allowedThisTurn, int money, bool vowelHidden);
// Spinning needs the chance this turn and a consonant still hidden.
bool CanSpinWheel(bool allowedThisTurn, bool consonantHidden);

// The hidden sentence: one tile per character that is not a space or a line break,
// in reading order, the same tiles the board lays out.
struct BoardState {
    std::vector<std::string> tiles;
    std::vector<bool> shown;
    std::vector<std::string> used;  // letters named so far, in naming order

    static BoardState FromSentence(std::string_view upperSentence);

    // Hidden tiles showing the letter (0 for one not there or already shown).
    int HiddenCount(std::string_view letter) const;
    // Shows them and records the letter as named; returns how many.
    int Uncover(std::string_view letter);
    void UncoverAll();
    bool IsSolved() const;
    bool IsUsed(std::string_view letter) const;
    int HiddenTiles() const;
    // The distinct hidden letters of `alphabet`, in board order.
    std::vector<std::string> HiddenOf(const std::vector<std::string>& alphabet) const;
};

}  // namespace velmora::rules
