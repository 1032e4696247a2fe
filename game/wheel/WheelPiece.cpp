/*
 * Maps field types to their names and back, and answers what a field shows and is worth. Amounts
 * and localized pictures are worked out from the current language on each call, with nothing
 * cached, so a language change shows at the next read. The amounts themselves come from
 * WheelValues, looked up by type.
 */
#include "game/wheel/WheelPiece.h"

#include <array>

#include "game/localization/LanguageController.h"
#include "game/wheel/WheelValues.h"

namespace velmora {
namespace {

// Must stay in enum order, because position stands for number: Hint is 14 and sits at index 13. A
// swap would also redirect picture paths and amount lookups, which are built from these names.
constexpr std::array<std::string_view, kWheelPieceTypeCount> kNames{
    "Cash100",  "Cash250",       "Cash500",       "Cash1000",      "Cash1500",
    "Cash2000", "Cash2500",      "Cash3000",      "Cash4000",      "Cash5000",
    "Cash7000", "Lose500",       "Lose1000",      "Hint",          "LoseTurn",
    "Bankrupt", "Lose50Percent", "LoseTurn_Thin", "Bankrupt_Thin", "Cash500_Fat",
};

}  // namespace

std::string_view WheelPieceTypeName(WheelPieceType type) {
    int n = static_cast<int>(type);
    // Guards the index against numbers cast from outside the enum; WheelValues::Find takes the
    // empty name as no such field.
    if (n < 1 || n > kWheelPieceTypeCount)
        return {};
    return kNames[static_cast<std::size_t>(n - 1)];
}

std::optional<WheelPieceType> WheelPieceTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name)
            return static_cast<WheelPieceType>(i + 1);
    return std::nullopt;
}

std::string LocalizedSprite::Resolve(std::string_view languageCode) const {
    return baseName + "_" + std::string(languageCode);
}

std::string CurrentWheelLanguage() {
    if (const LanguageController* lc = LanguageController::Current())
        return lc->Language();
    return "en";
}

int WheelPiece::Value() const {
    return ValueIn(CurrentWheelLanguage());
}

int WheelPiece::ValueIn(std::string_view languageCode) const {
    return WheelValues::Get(pieceType, languageCode);
}

std::string WheelPiece::Sprite() const {
    return isLocalized ? localizedSprite.Resolve(CurrentWheelLanguage()) : staticSprite;
}

bool WheelHelper::IsLoosingPiece(const WheelPiece& wheelPiece) {
    switch (wheelPiece.cashType) {
        case CashType::Bankrupt:
        case CashType::MinusPercent:
        case CashType::MinusCash:
        case CashType::LoseTurn:
            return true;
        case CashType::Cash:
        case CashType::Hint:
            return false;
    }
    // Reached only by a number outside the enum, which counts as not losing.
    return false;
}

}  // namespace velmora
