/*
 * Keeps one counter per app id, language and placement in a JSON file, and holds the same tree in
 * memory. Load() replaces the tree with what the file offers and skips damaged entries one by one.
 * Entry() finds or creates a counter for both reading and changing, and Save() writes the whole
 * tree each time. Load() should come before the first read or change, because those save and would
 * overwrite the counts on disk.
 */
#include "game/house_ads/HouseAdsShowIdManager.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace velmora::QuilloryAdsManager {
namespace {

using nlohmann::json;

// Reads a whole number that fits 32 bits and leaves out untouched otherwise: 7 is accepted, while
// 7.5 and 3000000000 are refused.
bool IntOf(const json& o, const char* name, int& out) {
    auto it = o.find(name);
    if (it == o.end() || !it->is_number_integer())
        return false;
    // Unsigned values are compared as unsigned, because 18446744073709551615 read as a signed
    // number would become -1 and pass the range test.
    if (it->is_number_unsigned()
            ? it->get<std::uint64_t>() > INT32_MAX
            : (it->get<std::int64_t>() > INT32_MAX || it->get<std::int64_t>() < INT32_MIN))
        return false;
    out = it->get<int>();
    return true;
}

// The result points into the given document and is valid only while that document lives.
const json* ListOf(const json& o, const char* name) {
    auto it = o.find(name);
    return it != o.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

HouseAdsShowIdManager::HouseAdsShowIdManager(std::filesystem::path folder)
    : file_(std::move(folder) / kFileName) {}

void HouseAdsShowIdManager::Load() {
    apps_.clear();
    auto text = Files::ReadAll(file_);
    if (!text)
        return;
    // Parsing is told not to throw; broken text gives a value that is not an object and ends in
    // the branch below.
    json top = json::parse(*text, nullptr, false);
    const json* apps = top.is_object() ? ListOf(top, "appIds") : nullptr;
    if (!apps) {
        // An empty or blank file counts as having no counters and raises no warning.
        if (text->find_first_not_of(" \t\r\n") != std::string::npos)
            Log::Warning("House ads: counter file unreadable, counters start at 0");
        return;
    }
    for (const json& a : *apps) {
        AppEntry app;
        const json* languages = a.is_object() ? ListOf(a, "languages") : nullptr;
        // An entry without a usable id or list is skipped alone, and its neighbours are still
        // read.
        if (!languages || !IntOf(a, "appId", app.appId))
            continue;
        for (const json& l : *languages) {
            if (!l.is_object() || !l.contains("language") || !l["language"].is_string())
                continue;
            LanguageEntry lang{l["language"].get<std::string>(), {}};
            if (const json* placements = ListOf(l, "placements"))
                for (const json& p : *placements) {
                    PlacementEntry entry;
                    if (!p.is_object() || !IntOf(p, "placementId", entry.placementId))
                        continue;
                    auto show = p.find("showId");
                    // A negative or fractional count drops the placement, so its counter starts
                    // again at 0 when next asked for.
                    if (show == p.end() || !show->is_number_unsigned())
                        continue;
                    entry.showId = show->get<std::uint64_t>();
                    lang.placements.push_back(entry);
                }
            app.languages.push_back(std::move(lang));
        }
        apps_.push_back(std::move(app));
    }
}

bool HouseAdsShowIdManager::Save() const {
    json apps = json::array();
    for (const auto& a : apps_) {
        json languages = json::array();
        for (const auto& l : a.languages) {
            json placements = json::array();
            // A braced list of pairs that each begin with a string becomes a JSON object, so this
            // appends one object per placement.
            for (const auto& p : l.placements)
                placements.push_back({{"placementId", p.placementId}, {"showId", p.showId}});
            languages.push_back({{"language", l.language}, {"placements", placements}});
        }
        apps.push_back({{"appId", a.appId}, {"languages", languages}});
    }
    if (Files::WriteAtomic(file_, json{{"appIds", apps}}.dump()))
        return true;
    Log::Warning("House ads: cannot write " + file_.string());
    return false;
}

// Creates whatever level is missing, with a count of 0. The reference points into a vector, so a
// later call that adds an entry may invalidate it.
HouseAdsShowIdManager::PlacementEntry& HouseAdsShowIdManager::Entry(int appId,
                                                                    const std::string& lang,
                                                                    int placementId) {
    // For app ids the last entry wins; languages and placements take the first.
    AppEntry* app = nullptr;
    for (auto& a : apps_)
        if (a.appId == appId)
            app = &a;
    if (!app)
        app = &apps_.emplace_back(AppEntry{appId, {}});
    LanguageEntry* language = nullptr;
    for (auto& l : app->languages)
        if (l.language == lang) {
            language = &l;
            break;
        }
    if (!language)
        language = &app->languages.emplace_back(LanguageEntry{lang, {}});
    for (auto& p : language->placements)
        if (p.placementId == placementId)
            return p;
    return language->placements.emplace_back(PlacementEntry{placementId, 0});
}

std::uint64_t HouseAdsShowIdManager::GetShowIdForPlacement(int appId, const std::string& lang,
                                                           int placementId) {
    const std::uint64_t value = Entry(appId, lang, placementId).showId;
    // A new placement is written to the file at once. A counter still at 0 is saved again on each
    // read.
    if (value == 0)
        Save();
    return value;
}

void HouseAdsShowIdManager::IncreaseShowIdForPlacement(int appId, const std::string& lang,
                                                       int placementId, std::int64_t value) {
    auto& entry = Entry(appId, lang, placementId);
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    if (value > 0) {
        const auto add = static_cast<std::uint64_t>(value);
        // Stops at the maximum instead of wrapping to a small number; the test subtracts from kMax
        // because the sum itself could overflow.
        entry.showId = entry.showId > kMax - add ? kMax : entry.showId + add;
    } else if (value < 0) {
        // Negating the lowest 64-bit value directly would overflow, so 1 is added before and
        // after: for -3 this gives 2, then 3. A count of 2 reduced by 3 stops at 0.
        const auto sub = static_cast<std::uint64_t>(-(value + 1)) + 1;
        entry.showId = entry.showId < sub ? 0 : entry.showId - sub;
    }
    Save();
}

}  // namespace velmora::QuilloryAdsManager
