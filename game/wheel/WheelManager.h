#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/Node.h"
#include "game/common/GameType.h"
#include "game/wheel/WheelPiece.h"

namespace velmora {

// Sector sizes of the authored fields, in degrees. The default layout (16 normal,
// 2 thin, 4 fat fields) and every shipped layout close the circle at 360 with them.
constexpr float kNormalPieceAngle = 16.f;
constexpr float kThinPieceAngle = 10.f;
constexpr float kFatPieceAngle = 21.f;

// The authored definitions, one per identity, in identity order.
std::vector<WheelPiece> AuthoredWheelPieces();

// Reads the wheel layouts from the "wheels" resource.
class WheelLoader {
  public:
    static constexpr std::string_view wheelsTypesFile = "wheels";
    static constexpr std::string_view wheelSection = "wheel_default";

    // The identities of a layout, in wheel order; the default layout when the
    // resource has no such layout or the layout does not parse.
    static std::vector<int> GetWheel(int type);
    // The same over an already read file (tools, tests).
    static std::vector<int> GetWheel(int type, const class IniFile& wheels);
    // The built-in 22-field layout.
    static std::vector<int> DefaultWheel();

    // Which layout a mode and level type play on.
    static int WheelTypeId(GameType gameType, LevelType levelType);
};

// The wheel field catalogue of the game room.
class WheelManager : public Component {
  public:
    // The room's catalogue, or the built-in one when the scene has none (tools,
    // tests): every caller sees the same definitions.
    static const WheelManager& Find();

    // Filled with the authored definitions; the default piece is Cash100.
    WheelManager();

    std::vector<WheelPiece> wheelPieces;
    WheelPiece defaultPiece;

    const WheelPiece& GetWheelPiece(int pieceId) const;
    std::vector<WheelPiece> GetWheelPieces(const std::vector<int>& piecesIds) const;
    const std::vector<WheelPiece>& GetWheelPieces() const { return wheelPieces; }
    std::vector<WheelPiece> LoadWheel(int type) const;
};

}  // namespace velmora
