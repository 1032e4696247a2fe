#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/localization/StringTable.h"
#include "game/wheel/WheelPiece.h"

namespace velmora {

// The "WheelValues" table: what every field is worth, per language. Shipped as
// resources/WheelValues/<code>.ini, one "Cash2500 = 2500" line per field, read once on
// first use.
//
// An entry that is missing, that is not a plain 32-bit decimal number, that is
// negative, or (for the percentage field) above 100, counts as the amount the
// field's name stands for (Cash2500 -> 2500, Lose50Percent -> 50, Hint -> 1,
// LoseTurn and Bankrupt -> 0), with one warning per language and field. That keeps
// a broken translation file from paying nothing, a garbage number, taking money
// through a "cash" field, or crashing: the player gets what the field is worth in
// every other language.
class WheelValues {
  public:
    // Amount of a field in a language, never failing (see above).
    static int Get(WheelPieceType type, std::string_view languageCode);
    // The amount the name of a field stands for.
    static int NominalAmount(WheelPieceType type);
    // The entry as written, when it is a usable amount (see above).
    static std::optional<int> Find(WheelPieceType type, std::string_view languageCode);

    // Replaces the shipped tables (tests); Reset() goes back to the resources.
    static void SetTable(StringTable table);
    static void Reset();

  private:
    static const StringTable& Table();
};

}  // namespace velmora
