// check-content's look at the world maps: every world has a map with 25 buttons, ids
// 0 to 24 once each, the boss last, every button inside the picture and none over
// another; the pictures it names are shipped, and every mini-boss has a city name.
#include "engine/formats/Ini.h"
#include "engine/io/Resources.h"
#include "game/localization/LanguageController.h"
#include "game/story_progress/WorldMap.h"
#include "tools/ContentChecks.h"

namespace velmora::tool {
namespace {

constexpr int kStoryWorlds = 29;

void CheckWorldMaps(ContentReport& report) {
    const IniFile cities = IniFile::FromResource(LanguageController::kCityNamesResource);
    for (int world = 1; world <= kStoryWorlds; ++world) {
        const std::string name = std::string(WorldMap::kResourcePrefix) + std::to_string(world);
        if (!Resources::Exists(name)) {
            report.Problem(name, "", "missing (the map of world 1 would be shown)");
            continue;
        }
        std::vector<std::string> problems;
        auto map = WorldMap::Parse(Resources::Text(name).value_or(""), world, &problems);
        for (const std::string& p : problems) {
            const auto colon = p.find(": ");
            report.Problem(name, p.substr(0, colon), p.substr(colon + 2));
        }
        if (!map)
            continue;
        for (int k = 0; k < map->tiles; ++k)
            if (!Resources::FindFile(map->TilePicture(k), {".svg", ".png"}))
                report.Problem(name, "[map]", "no picture " + map->TilePicture(k));
        for (const auto& cloud : map->clouds)
            if (!Resources::FindFile(cloud.picture, {".svg", ".png"}))
                report.Problem(name, "clouds", "no picture " + cloud.picture);
        for (const auto& b : map->buttons) {
            if (b.type != LevelType::MiniBoss)
                continue;
            // The Polish sign names the city of this part of the world.
            const int city = (b.levelId + 1) / 5 - 1;
            const std::string key = "name_" + std::to_string(city);
            if (city < 0 || cities.GetString("world_" + std::to_string(world), key).empty())
                report.Problem(name, "[level_" + std::to_string(b.levelId) + "]",
                               "mini-boss without a city name (" + key + ")");
        }
    }
}

const bool registered = [] {
    RegisterContentCheck("world maps", CheckWorldMaps);
    return true;
}();

}  // namespace
}  // namespace velmora::tool
