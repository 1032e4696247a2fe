/*
 * Works out what a wheel field or a named letter does to a player's money and hints, who moves
 * next, and which tiles of the sentence are open. The free functions keep no state: they take the
 * current values and return the new one. BoardState does keep state: tiles and shown are parallel
 * lists of equal length, filled by FromSentence, and a tile once shown stays shown.
 */
#include "game/rules/TurnRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/common/SentenceLayout.h"

namespace velmora::rules {

int ClampMoney(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

bool IsLosingField(CashType cash) {
    return cash == CashType::Bankrupt || cash == CashType::MinusPercent ||
           cash == CashType::MinusCash || cash == CashType::LoseTurn;
}

// With value 75 and money 250, MinusPercent keeps 0.75 * 250 = 187.5, floored to 187. MinusCash
// with value 300 and money 200 gives -100, clamped to 0. LoseTurn falls to the default and costs
// no money.
int MoneyAfterLosingField(CashType cash, int value, int money) {
    switch (cash) {
        case CashType::Bankrupt:
            return 0;
        case CashType::MinusPercent: {
            // Single precision on purpose: every client and the server get these results.
            const float kept = (static_cast<float>(value) / 100.f) * static_cast<float>(money);
            return ClampMoney(static_cast<std::int64_t>(std::floor(kept)));
        }
        case CashType::MinusCash:
            return ClampMoney(static_cast<std::int64_t>(money) - value);
        default:
            return std::max(money, 0);
    }
}

int MoneyAfterConsonant(CashType cash, int value, int count, int money) {
    if (cash != CashType::Cash || count <= 0)
        return std::max(money, 0);
    // Widened to 64 bits before the arithmetic, so a large product reaches ClampMoney intact: 3
    // tiles at 400 on top of 500 give 1700.
    return ClampMoney(static_cast<std::int64_t>(money) + static_cast<std::int64_t>(count) * value);
}

int HintsAfterConsonant(CashType cash, int count) {
    return cash == CashType::Hint && count > 0 ? count : 0;
}

int NextTurn(int turn, int seats) {
    if (seats <= 0)
        return 0;
    // With 3 seats, turn 2 wraps to 0; a negative turn also yields seat 0.
    return turn + 1 >= seats || turn + 1 < 0 ? 0 : turn + 1;
}

bool CanBuyVowel(bool allowedThisTurn, int money, bool vowelHidden) {
    return allowedThisTurn && money >= kVowelPrice && vowelHidden;
}

bool CanSpinWheel(bool allowedThisTurn, bool consonantHidden) {
    return allowedThisTurn && consonantHidden;
}

BoardState BoardState::FromSentence(std::string_view upperSentence) {
    BoardState b;
    for (LaidOutTile& t : LayOutSentence(upperSentence).tiles)
        b.tiles.push_back(std::move(t.character));
    b.shown.assign(b.tiles.size(), false);
    return b;
}

int BoardState::HiddenCount(std::string_view letter) const {
    int n = 0;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (!shown[i] && tiles[i] == letter)
            ++n;
    return n;
}

int BoardState::Uncover(std::string_view letter) {
    int n = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (!shown[i] && tiles[i] == letter) {
            shown[i] = true;
            ++n;
        }
    }
    // A letter with no tiles is recorded too, and naming it again adds no second entry.
    if (!IsUsed(letter))
        used.emplace_back(letter);
    return n;
}

void BoardState::UncoverAll() {
    std::fill(shown.begin(), shown.end(), true);
}

// A board without tiles counts as solved, since all_of is true for an empty list.
bool BoardState::IsSolved() const {
    return std::all_of(shown.begin(), shown.end(), [](bool s) { return s; });
}

bool BoardState::IsUsed(std::string_view letter) const {
    return std::find(used.begin(), used.end(), letter) != used.end();
}

int BoardState::HiddenTiles() const {
    return static_cast<int>(std::count(shown.begin(), shown.end(), false));
}

// For hidden tiles K, O, T, O and the alphabet A, O the result is a single O.
std::vector<std::string> BoardState::HiddenOf(const std::vector<std::string>& alphabet) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (shown[i])
            continue;
        if (std::find(alphabet.begin(), alphabet.end(), tiles[i]) == alphabet.end())
            continue;
        if (std::find(out.begin(), out.end(), tiles[i]) == out.end())
            out.push_back(tiles[i]);
    }
    return out;
}

}  // namespace velmora::rules
