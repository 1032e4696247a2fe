/*
 * Builds the room's short messages about wheel fields and switched-off buttons from the current
 * language's texts. Amounts of money go through one helper, so sign, thousand spacing and suffix
 * are the same in each message. An empty string means there is nothing to say.
 */
#include "game/game_room/RoomTexts.h"

#include <algorithm>

#include "game/localization/LanguageController.h"
#include "game/localization/StringFormatter.h"

namespace velmora::RoomTexts {
namespace {

std::string Money(int amount, std::string_view sign = {}) {
    const std::string suffix = LanguageController::Instance().MoneySuffix();
    return StringFormatter::FormatWithThousandSpace(amount, sign, suffix);
}

}  // namespace

std::string FieldText(const WheelPiece& piece) {
    const LanguageController& language = LanguageController::Instance();
    switch (piece.cashType) {
        case CashType::Cash:
            return Money(piece.Value());
        case CashType::Hint:
            return "+" + std::to_string(piece.Value()) +
                   language.GetStringWithNewLinesAndSpaces("prize_panel_hint");
        case CashType::MinusCash:
            return Money(piece.Value(), "-");
        // A field with the value 70 leaves the player 70 percent, so the text shows the loss, "-30
        // %".
        case CashType::MinusPercent:
            // The field's amount is the share the player keeps.
            return "-" + std::to_string(100 - piece.Value()) + " %";
        case CashType::Bankrupt:
            return language.GetStringWithNewLinesAndSpaces("wheel_field_bankrupt");
        case CashType::LoseTurn:
            return language.GetStringWithNewLinesAndSpaces("wheel_field_lose_turn");
    }
    return {};
}

// The product is worked out in long long and cut at 2 000 000 000, which still fits the int that
// Money takes. A 500 field with three letters gives 1500.
std::string Earned(const WheelPiece& piece, int count) {
    if (count <= 0)
        return {};
    if (piece.cashType == CashType::Cash)
        return Money(static_cast<int>(std::min<long long>(
                         static_cast<long long>(piece.Value()) * count, 2'000'000'000)),
                     "+");
    if (piece.cashType == CashType::Hint)
        return "+" + std::to_string(piece.Value() * count) +
               LanguageController::Instance().GetStringWithNewLinesAndSpaces("prize_panel_hint");
    return {};
}

// The turn rule is tested first, so it is the reason shown when the money is short as well. Having
// exactly the price is enough: 200 against a price of 200 gives no note.
std::string VowelNote(bool vowelAllowedThisTurn, int money, int price) {
    const LanguageController& language = LanguageController::Instance();
    if (!vowelAllowedThisTurn)
        return language.GetStringWithNewLinesAndSpaces("gameroom_vowel_once");
    if (money < price)
        return StringFormatter::Fill(
            language.GetStringWithNewLinesAndSpaces("gameroom_vowel_money"), Money(price));
    return {};
}

std::string SpinNote() {
    return LanguageController::Instance().GetStringWithNewLinesAndSpaces("gameroom_spin_once");
}

}  // namespace velmora::RoomTexts
