#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace velmora {

// Every field that can stand on a wheel. The numbers travel in the wheels file and in
// moves sent to the server, so they never change.
enum class WheelPieceType : std::int32_t {
    Cash100 = 1,
    Cash250 = 2,
    Cash500 = 3,
    Cash1000 = 4,
    Cash1500 = 5,
    Cash2000 = 6,
    Cash2500 = 7,
    Cash3000 = 8,
    Cash4000 = 9,
    Cash5000 = 10,
    Cash7000 = 11,
    Lose500 = 12,
    Lose1000 = 13,
    Hint = 14,
    LoseTurn = 15,
    Bankrupt = 16,
    Lose50Percent = 17,
    LoseTurn_Thin = 18,
    Bankrupt_Thin = 19,
    Cash500_Fat = 20,
};

constexpr int kWheelPieceTypeCount = 20;

// The effect class of a field.
enum class CashType : std::int32_t {
    Cash = 1,
    Bankrupt = 2,
    MinusPercent = 3,
    MinusCash = 4,
    Hint = 5,
    LoseTurn = 6,
};

// The member name, which is also the field's key in the "WheelValues" table.
// Empty for a number that names no field.
std::string_view WheelPieceTypeName(WheelPieceType type);
std::optional<WheelPieceType> WheelPieceTypeFromName(std::string_view name);

// A picture that differs by language: `baseName` + "_" + language code.
struct LocalizedSprite {
    std::string baseName;
    std::string Resolve(std::string_view languageCode) const;
};

// One field definition. The catalogue (WheelManager) holds one per identity; a wheel
// is a list of copies in layout order.
struct WheelPiece {
    static constexpr std::string_view WHEEL_VALUES_TABLE = "WheelValues";

    WheelPieceType pieceType = WheelPieceType::Cash100;
    CashType cashType = CashType::Cash;
    float angle = 0;  // degrees of the circle
    Color color = Color::White();
    bool isLocalized = false;
    std::string staticSprite;
    LocalizedSprite localizedSprite;

    WheelPieceType Type() const { return pieceType; }
    // The amount in the current language, read anew on every use.
    int Value() const;
    // The same for a given language.
    int ValueIn(std::string_view languageCode) const;
    // The picture for the current language.
    std::string Sprite() const;

    bool operator==(const WheelPiece& o) const {
        return pieceType == o.pieceType && cashType == o.cashType && angle == o.angle;
    }
};

class WheelHelper {
  public:
    // Fields that cost the player money or the turn.
    static bool IsLoosingPiece(const WheelPiece& wheelPiece);
};

// The language the wheel amounts follow: the running language controller's, English
// when none is running (tools, bare tests).
std::string CurrentWheelLanguage();

}  // namespace velmora
