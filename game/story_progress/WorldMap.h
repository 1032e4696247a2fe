#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "game/common/GameType.h"

namespace velmora {

// One world's authored map, the resource "StoryModeWorlds/World" + number: the
// picture, the level buttons along the path and the clouds. Positions are in map
// units from the lower left corner of the picture.
struct WorldMap {
    struct Button {
        int levelId = 0;
        LevelType type = LevelType::Normal;
        Vec2 position;
        bool signOnLeftSide = true;
    };
    struct Cloud {
        std::string picture;
        Vec2 position;
        float offsetMultiplier = 0;
    };

    static constexpr std::string_view kResourcePrefix = "StoryModeWorlds/World";
    static constexpr int kLevels = 25;

    int world = 0;
    // The picture, in `tiles` horizontal strips from the bottom up when there are
    // several ("picture_0" at the bottom), so a frame rasterises only what it shows.
    std::string picture;
    int tiles = 1;
    Vec2 size;
    std::vector<Button> buttons;  // in level order
    std::vector<Cloud> clouds;

    // Diameter of a button of this kind on the map.
    static float ButtonDiameter(LevelType type);

    // Reads a map's text. Nullopt when it is not a playable map; `problems` (when given)
    // receives one line per fault, the way check-content prints them.
    static std::optional<WorldMap> Parse(std::string_view text, int world,
                                         std::vector<std::string>* problems = nullptr);
    // The map of a displayed world; a missing or broken one gives world 1's map and
    // one log line (and a plain fallback if even that is unreadable).
    static const WorldMap& Load(int world);
    // Drops what Load has read (tests that change resources).
    static void ClearCache();

    // The picture of strip k (from the bottom), or the whole picture.
    std::string TilePicture(int k) const;

    const Button* ButtonFor(int levelId) const;
    LevelType LevelTypeAt(int levelId) const;
};

// The kind of a story level as the displayed world's map says.
LevelType StoryLevelType(int displayedWorld, int levelId);

}  // namespace velmora
