/*
 * Supplies the amount of a field in a language from a string table, with built-in amounts as the
 * fallback. One shared slot holds the table and the list of gaps already reported. The table loads
 * on first use unless SetTable has put one in, and Get goes through Find, so a missing or unusable
 * text ends in the nominal amount and one warning.
 */
#include "game/wheel/WheelValues.h"

#include <cstdint>
#include <set>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/io/Resources.h"
#include "game/localization/Locales.h"

namespace velmora {
namespace {

// A null table means not loaded yet. The warned pairs are language code and type number, and
// belong to the current table.
struct TableSlot {
    std::unique_ptr<StringTable> table;
    std::set<std::pair<std::string, int>> warned;
};

TableSlot& Slot() {
    static TableSlot slot;
    return slot;
}

StringTable LoadShipped() {
    std::map<std::string, std::string> texts;
    for (const Locale& locale : AllLocales()) {
        std::string name =
            std::string(WheelPiece::WHEEL_VALUES_TABLE) + "/" + std::string(locale.code);
        // A locale without a file is left out of the table, so its amounts fall back to the
        // nominal ones.
        if (std::optional<std::string> text = Resources::Text(name))
            texts.emplace(std::string(locale.code), *text);
    }
    return StringTable::FromTexts(texts);
}

}  // namespace

// The reference lasts until SetTable or Reset replaces the table, so fetch it anew rather than
// keep it.
const StringTable& WheelValues::Table() {
    TableSlot& slot = Slot();
    if (!slot.table)
        slot.table = std::make_unique<StringTable>(LoadShipped());
    return *slot.table;
}

void WheelValues::SetTable(StringTable table) {
    Slot().table = std::make_unique<StringTable>(std::move(table));
    // Cleared with the table, so that gaps in the new one are reported even where the old one had
    // the same.
    Slot().warned.clear();
}

void WheelValues::Reset() {
    // Leaves the slot empty; the next lookup reads the shipped files again.
    Slot().table.reset();
    Slot().warned.clear();
}

std::optional<int> WheelValues::Find(WheelPieceType type, std::string_view languageCode) {
    std::string_view key = WheelPieceTypeName(type);
    if (key.empty())
        return std::nullopt;
    const std::string* text = Table().Find(languageCode, key);
    if (!text)
        return std::nullopt;
    std::optional<int> value = ParseInt<int>(*text, NumberText::Trimmed);
    // Losses are stored as positive amounts too, so a minus sign marks a bad entry. Zero is
    // accepted.
    if (!value || *value < 0)
        return std::nullopt;
    // More than all of it is not a loss.
    if (type == WheelPieceType::Lose50Percent && *value > 100)
        return std::nullopt;
    return value;
}

int WheelValues::Get(WheelPieceType type, std::string_view languageCode) {
    if (std::optional<int> value = Find(type, languageCode))
        return *value;
    auto& warned = Slot().warned;
    // The insert succeeds only the first time a pair is seen, which keeps amounts read over and
    // over from flooding the log.
    if (warned.emplace(std::string(languageCode), static_cast<int>(type)).second) {
        Log::Warning("WheelValues: no number for '" + std::string(WheelPieceTypeName(type)) +
                     "' in '" + std::string(languageCode) + "', using " +
                     std::to_string(NominalAmount(type)));
    }
    return NominalAmount(type);
}

// Amounts are magnitudes whose meaning depends on the field: Lose500 gives 500 with no sign,
// Lose50Percent gives 50 as a percentage, and Hint gives 1.
int WheelValues::NominalAmount(WheelPieceType type) {
    switch (type) {
        case WheelPieceType::Cash100:
            return 100;
        case WheelPieceType::Cash250:
            return 250;
        case WheelPieceType::Cash500:
            return 500;
        case WheelPieceType::Cash1000:
            return 1000;
        case WheelPieceType::Cash1500:
            return 1500;
        case WheelPieceType::Cash2000:
            return 2000;
        case WheelPieceType::Cash2500:
            return 2500;
        case WheelPieceType::Cash3000:
            return 3000;
        case WheelPieceType::Cash4000:
            return 4000;
        case WheelPieceType::Cash5000:
            return 5000;
        case WheelPieceType::Cash7000:
            return 7000;
        case WheelPieceType::Lose500:
            return 500;
        case WheelPieceType::Lose1000:
            return 1000;
        case WheelPieceType::Hint:
            return 1;
        case WheelPieceType::Lose50Percent:
            return 50;
        case WheelPieceType::Cash500_Fat:
            return 500;
        // These fields carry no amount; their effect comes from the field's cash type.
        case WheelPieceType::LoseTurn:
        case WheelPieceType::Bankrupt:
        case WheelPieceType::LoseTurn_Thin:
        case WheelPieceType::Bankrupt_Thin:
            return 0;
    }
    return 0;
}

}  // namespace velmora
