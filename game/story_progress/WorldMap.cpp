/*
 * Turns the ini text of a world's map into a checked WorldMap and keeps the result in a shared
 * cache until ClearCache. Load looks in the cache first, then reads the resource and hands it to
 * Parse, which returns a map only when it found no fault at all. A refused or absent map is
 * replaced by a copy of world 1's, and world 1 itself by the built-in Fallback. StoryLevelType
 * takes the same path, so asking for one level's kind can read and cache a whole map.
 */
#include "game/story_progress/WorldMap.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "engine/core/Log.h"
#include "engine/formats/Ini.h"
#include "engine/io/Resources.h"

namespace velmora {
namespace {

constexpr const char* kMapSection = "map";

// The match is exact and case-sensitive: "boss" gives nullopt, which Parse reports as a fault
// instead of assuming Normal.
std::optional<LevelType> ParseType(const std::string& text) {
    if (text == "Normal")
        return LevelType::Normal;
    if (text == "MiniBoss")
        return LevelType::MiniBoss;
    if (text == "Boss")
        return LevelType::Boss;
    return std::nullopt;
}

std::optional<float> Number(const IniFile& ini, const std::string& section, const char* key) {
    auto raw = ini.Find(section, key);
    if (!raw)
        return std::nullopt;
    char* end = nullptr;
    float value = std::strtof(raw->c_str(), &end);
    // The whole value has to be a number: empty text, "12px", "nan" and a number too large for a
    // float, which strtof turns into infinity, are all refused.
    if (end == raw->c_str() || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A plain map that needs no resource: the last resort when even world 1 is broken, so
// the player still has buttons to press.
WorldMap Fallback() {
    WorldMap map;
    map.world = 1;
    map.size = {720, 3200};
    for (int i = 0; i < WorldMap::kLevels; ++i) {
        WorldMap::Button b;
        b.levelId = i;
        // Mini bosses fall on ids 5, 11, 17 and 23 and the boss on 24, in keeping with Parse's
        // rule of a single boss on the last level.
        b.type = i == WorldMap::kLevels - 1 ? LevelType::Boss
                 : (i + 1) % 6 == 0         ? LevelType::MiniBoss
                                            : LevelType::Normal;
        // x swings between 180 and 540, and the last button stands at y = 170 + 24 * 116 = 2954,
        // so even the boss's radius of 75 stays inside the 720 by 3200 map.
        b.position = {360 + 180 * std::sin(i * 0.5f), 170.f + i * 116.f};
        b.signOnLeftSide = b.position.x > 360;
        map.buttons.push_back(b);
    }
    return map;
}

// An entry keeps its address while others are added, which is what lets Load hand out references.
std::map<int, std::unique_ptr<WorldMap>>& Cache() {
    static std::map<int, std::unique_ptr<WorldMap>> cache;
    return cache;
}

}  // namespace

float WorldMap::ButtonDiameter(LevelType type) {
    switch (type) {
        case LevelType::Boss:
            return 150;
        case LevelType::MiniBoss:
            return 120;
        default:
            return 96;
    }
}

std::optional<WorldMap> WorldMap::Parse(std::string_view text, int world,
                                        std::vector<std::string>* problems) {
    const std::string source = std::string(kResourcePrefix) + std::to_string(world);
    IniFile ini = IniFile::Parse(text, source);
    bool ok = true;
    // Clears `ok` even when the caller passed no list, so the verdict does not depend on whether
    // messages are wanted. Parsing goes on after a fault so that one pass can collect several.
    auto problem = [&](const std::string& place, const std::string& what) {
        ok = false;
        if (problems)
            problems->push_back(place + ": " + what);
    };

    WorldMap map;
    map.world = world;
    map.picture = ini.GetString(kMapSection, "picture");
    if (map.picture.empty())
        problem("[map]", "no picture");
    auto width = Number(ini, kMapSection, "width");
    auto height = Number(ini, kMapSection, "height");
    if (!width || !height || *width <= 0 || *height <= 0 || *width > 4096 || *height > 16384) {
        problem("[map]", "no usable width and height");
        // These sizes just let the checks below carry on; `ok` is already false, so they never
        // reach a caller.
        width = 720.f;
        height = 3200.f;
    }
    map.size = {*width, *height};
    auto tiles = Number(ini, kMapSection, "tiles");
    if (tiles && (*tiles < 1 || *tiles > 64 || *tiles != std::floor(*tiles)))
        problem("[map]", "tiles is not a count from 1 to 64");
    else if (tiles)
        map.tiles = static_cast<int>(*tiles);

    std::set<int> ids;
    for (const std::string& section : ini.Sections()) {
        if (section.rfind("cloud_", 0) == 0) {
            Cloud cloud;
            cloud.picture = ini.GetString(section, "picture");
            auto x = Number(ini, section, "x");
            auto y = Number(ini, section, "y");
            auto offset = Number(ini, section, "offset");
            if (cloud.picture.empty() || !x || !y) {
                problem("[" + section + "]", "a cloud needs a picture, x and y");
                continue;
            }
            cloud.position = {*x, *y};
            cloud.offsetMultiplier = offset.value_or(0);
            map.clouds.push_back(cloud);
            continue;
        }
        if (section.rfind("level_", 0) != 0)
            continue;
        const std::string place = "[" + section + "]";
        const std::string idText = section.substr(6);
        char* end = nullptr;
        long id = std::strtol(idText.c_str(), &end, 10);
        // "level_" alone and "level_3b" fail here, and so does a number too big for a long,
        // because strtol clamps it to a limit far outside the range.
        if (idText.empty() || *end != '\0' || id < 0 || id >= kLevels) {
            problem(place, "level id is not 0 to 24");
            continue;
        }
        // Compares the parsed number, so "level_5" and "level_05" collide. The id is taken before
        // the other keys are checked, so a repeat is reported even when the first entry was
        // faulty.
        if (!ids.insert(static_cast<int>(id)).second) {
            problem(place, "level listed twice");
            continue;
        }
        Button b;
        b.levelId = static_cast<int>(id);
        auto type = ParseType(ini.GetString(section, "type"));
        if (!type) {
            problem(place, "type is not Normal, MiniBoss or Boss");
            continue;
        }
        b.type = *type;
        auto x = Number(ini, section, "x");
        auto y = Number(ini, section, "y");
        if (!x || !y) {
            problem(place, "no x and y");
            continue;
        }
        b.position = {*x, *y};
        const std::string side = ini.GetString(section, "sign", "left");
        if (side != "left" && side != "right")
            problem(place, "sign is not left or right");
        b.signOnLeftSide = side != "right";
        const float r = ButtonDiameter(b.type) / 2;
        // The whole disc has to fit: a Normal button, radius 48, may stand at x = 48 but not at x
        // = 47.
        if (b.position.x - r < 0 || b.position.y - r < 0 || b.position.x + r > map.size.x ||
            b.position.y + r > map.size.y)
            problem(place, "button outside the picture");
        map.buttons.push_back(b);
    }
    // Ids are unique and within 0 to 24 by now, so 25 buttons means that no level is absent. A
    // section skipped above also lowers the count and so causes this second message.
    if (map.buttons.size() != static_cast<std::size_t>(kLevels))
        problem("[map]", std::to_string(map.buttons.size()) + " buttons, want 25");
    // The text may list levels in any order, while `buttons` is promised in level order.
    std::sort(map.buttons.begin(), map.buttons.end(),
              [](const Button& a, const Button& b) { return a.levelId < b.levelId; });
    for (std::size_t i = 0; i < map.buttons.size(); ++i) {
        const Button& b = map.buttons[i];
        const bool last = b.levelId == kLevels - 1;
        if (last != (b.type == LevelType::Boss))
            problem("[level_" + std::to_string(b.levelId) + "]",
                    last ? "the last level is not the boss" : "a boss before the last level");
        for (std::size_t j = i + 1; j < map.buttons.size(); ++j) {
            const Button& o = map.buttons[j];
            // Discs overlap when their centres are closer than the sum of their radii: 96 for two
            // Normal buttons, 123 for a Normal one and the boss. At exactly that distance they
            // touch, which passes.
            const float reach = (ButtonDiameter(b.type) + ButtonDiameter(o.type)) / 2;
            if ((b.position - o.position).Length() < reach)
                problem("[level_" + std::to_string(b.levelId) + "]",
                        "overlaps level " + std::to_string(o.levelId));
        }
    }
    if (!ok)
        return std::nullopt;
    return map;
}

// The reference holds until ClearCache. A replacement is cached under the number asked for, so a
// broken world is parsed and logged once, not on each call.
const WorldMap& WorldMap::Load(int world) {
    auto& cache = Cache();
    if (auto it = cache.find(world); it != cache.end())
        return *it->second;
    std::optional<WorldMap> map;
    const std::string name = std::string(kResourcePrefix) + std::to_string(world);
    if (auto text = Resources::Exists(name) ? Resources::Text(name) : std::nullopt) {
        std::vector<std::string> problems;
        map = Parse(*text, world, &problems);
        if (!map)
            Log::Error("World map " + std::to_string(world) + " is broken (" +
                       (problems.empty() ? std::string("unreadable") : problems.front()) +
                       "); showing world 1");
    } else {
        Log::Error("World map " + std::to_string(world) + " is missing; showing world 1");
    }
    if (!map) {
        if (world != 1) {
            // This recursion goes one level deep, since world 1 takes the Fallback branch instead.
            // The copy keeps its `world` of 1, so that field can differ from the number asked for.
            const WorldMap& first = Load(1);
            cache[world] = std::make_unique<WorldMap>(first);
            return *cache[world];
        }
        map = Fallback();
    }
    cache[world] = std::make_unique<WorldMap>(std::move(*map));
    return *cache[world];
}

// Destroys the maps that Load has returned, so no reference or Button pointer may be kept across
// this call.
void WorldMap::ClearCache() {
    Cache().clear();
}

// With 3 strips of "a", k = 2 gives "a_2". A single strip ignores k; otherwise the caller keeps it
// within 0 to tiles - 1.
std::string WorldMap::TilePicture(int k) const {
    return tiles > 1 ? picture + "_" + std::to_string(k) : picture;
}

const WorldMap::Button* WorldMap::ButtonFor(int levelId) const {
    for (const Button& b : buttons)
        if (b.levelId == levelId)
            return &b;
    return nullptr;
}

// An id without a button, such as 25, counts as Normal.
LevelType WorldMap::LevelTypeAt(int levelId) const {
    const Button* b = ButtonFor(levelId);
    return b ? b->type : LevelType::Normal;
}

LevelType StoryLevelType(int displayedWorld, int levelId) {
    return WorldMap::Load(displayedWorld).LevelTypeAt(levelId);
}

}  // namespace velmora
