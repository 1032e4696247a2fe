/*
 * Turns a wheel type into a list of fields: the type number picks a line of ids from the layout
 * file, the ids are looked up in the catalogue of authored definitions, and the matches are copied
 * out in layout order. Bad data does not stop the wheel from loading: an unusable layout gives way
 * to the built-in one, and an unknown id to the default field.
 */
#include "game/wheel/WheelManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/formats/Ini.h"
#include "engine/scene/World.h"
#include "game/wheel/WheelValues.h"

namespace velmora {
namespace {

WheelPiece Define(WheelPieceType type, CashType cash, float angle, const char* hex,
                  bool localized) {
    WheelPiece p;
    p.pieceType = type;
    p.cashType = cash;
    p.angle = angle;
    p.color = Color::FromHex(hex);
    p.isLocalized = localized;
    // The picture is named after the type, so Lose500 uses "Wheel/Lose500". A localized field
    // keeps this as a base name, and the language code is added each time the sprite is asked for.
    std::string picture = "Wheel/" + std::string(WheelPieceTypeName(type));
    if (localized)
        p.localizedSprite.baseName = picture;
    else
        p.staticSprite = picture;
    return p;
}

// Not found: the sentinel the caller reports.
constexpr int kBadPiece = 0;

}  // namespace

std::vector<WheelPiece> AuthoredWheelPieces() {
    using T = WheelPieceType;
    using C = CashType;
    const float n = kNormalPieceAngle;
    // Cash fields warm up from teal to gold as they grow; losing fields are dark, so
    // the danger reads at a glance. Every field says what it does with an icon or digits,
    // not words, so one picture serves all languages (isLocalized stays false).
    return {
        Define(T::Cash100, C::Cash, n, "#3fb8af", false),
        Define(T::Cash250, C::Cash, n, "#4f8fe6", false),
        Define(T::Cash500, C::Cash, n, "#7d5fd6", false),
        Define(T::Cash1000, C::Cash, n, "#b44fc9", false),
        Define(T::Cash1500, C::Cash, n, "#e0509a", false),
        Define(T::Cash2000, C::Cash, n, "#f25f5c", false),
        Define(T::Cash2500, C::Cash, n, "#f2804a", false),
        Define(T::Cash3000, C::Cash, n, "#f59e3b", false),
        Define(T::Cash4000, C::Cash, n, "#f7b731", false),
        Define(T::Cash5000, C::Cash, n, "#ff8806", false),
        Define(T::Cash7000, C::Cash, n, "#ffd23f", false),
        Define(T::Lose500, C::MinusCash, n, "#5b4a6b", false),
        Define(T::Lose1000, C::MinusCash, n, "#4a3a5a", false),
        Define(T::Hint, C::Hint, n, "#f93e6b", false),
        Define(T::LoseTurn, C::LoseTurn, n, "#ececec", false),
        Define(T::Bankrupt, C::Bankrupt, n, "#1b1b24", false),
        Define(T::Lose50Percent, C::MinusPercent, n, "#735a7d", false),
        Define(T::LoseTurn_Thin, C::LoseTurn, kThinPieceAngle, "#ececec", false),
        Define(T::Bankrupt_Thin, C::Bankrupt, kThinPieceAngle, "#1b1b24", false),
        Define(T::Cash500_Fat, C::Cash, kFatPieceAngle, "#7d5fd6", false),
    };
}

// Closes the circle: 16 normal fields take 256 degrees, 2 thin ones 20 and 4 fat ones 84, 360 in
// all. Swapping an id for one of another size breaks that sum.
std::vector<int> WheelLoader::DefaultWheel() {
    return {1, 14, 19, 14, 1, 20, 6, 17, 6, 20, 18, 20, 2, 1, 10, 1, 2, 20, 4, 2, 7, 2};
}

std::vector<int> WheelLoader::GetWheel(int type) {
    return GetWheel(type, IniFile::FromResource(wheelsTypesFile));
}

std::vector<int> WheelLoader::GetWheel(int type, const IniFile& wheels) {
    std::string key = "type_" + std::to_string(type);
    if (!wheels.HasSection(wheelSection) || !wheels.HasKey(wheelSection, key))
        return DefaultWheel();
    std::string value = wheels.GetString(wheelSection, key);
    std::vector<int> result;
    std::size_t start = 0;
    // Cuts the value at each bar, so "1|14|19" gives 1, 14 and 19. The last piece has no bar
    // behind it and runs to the end of the text, which is why the exit test comes after the push.
    while (true) {
        std::size_t bar = value.find('|', start);
        std::string_view piece(value.data() + start,
                               (bar == std::string::npos ? value.size() : bar) - start);
        std::optional<int> id = ParseInt<int>(piece, NumberText::Trimmed);
        if (!id) {
            Log::Error("ERROR: Error occured while parsing wheel ini file");
            // One bad piece discards the ids already read, since part of a layout may not fill the
            // circle.
            return DefaultWheel();
        }
        result.push_back(*id);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return result;
}

int WheelLoader::WheelTypeId(GameType gameType, LevelType levelType) {
    switch (gameType) {
        case GameType::SINGLEPLAYER: {
            int level = static_cast<int>(levelType);
            // Levels 1 to 3 serve as their own layout numbers; any other level gives 0.
            return level >= 1 && level <= 3 ? level : 0;
        }
        case GameType::HOT_SEAT:
            return 9999990;
        case GameType::MULTIPLAYER_FAST_GAME:
        case GameType::MULTIPLAYER_FACEBOOK:
            return 9999991;
    }
    return 0;
}

// The scene is asked again on each call, so a manager added later takes over from the built-in
// one. The built-in one is created on first need and lasts for the rest of the run.
const WheelManager& WheelManager::Find() {
    if (World* world = World::Current())
        if (auto* manager = world->FindComponent<WheelManager>())
            return *manager;
    static const WheelManager builtin;
    return builtin;
}

WheelManager::WheelManager() : wheelPieces(AuthoredWheelPieces()) {
    // A copy, so later edits to the catalogue's first entry leave the fallback as it was.
    defaultPiece = wheelPieces.front();
}

// The first entry with the id wins. The reference points into this manager, so changing the
// catalogue vector can invalidate it.
const WheelPiece& WheelManager::GetWheelPiece(int pieceId) const {
    if (pieceId != kBadPiece)
        for (const WheelPiece& p : wheelPieces)
            if (static_cast<int>(p.pieceType) == pieceId)
                return p;
    return defaultPiece;
}

// Gives one field per id, repeats included, so an index means the same place in both lists.
std::vector<WheelPiece> WheelManager::GetWheelPieces(const std::vector<int>& piecesIds) const {
    std::vector<WheelPiece> out;
    out.reserve(piecesIds.size());
    for (int id : piecesIds)
        out.push_back(GetWheelPiece(id));
    return out;
}

std::vector<WheelPiece> WheelManager::LoadWheel(int type) const {
    return GetWheelPieces(WheelLoader::GetWheel(type));
}

}  // namespace velmora
