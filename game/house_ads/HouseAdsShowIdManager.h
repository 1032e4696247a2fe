#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::QuilloryAdsManager {

// How many answers the device has had per (app id, language, placement); the server
// rotates its campaigns by it. Kept in "HouseAdsShowIdManagerData.dat" in the
// persistent folder as JSON, replaced atomically on every write.
class HouseAdsShowIdManager {
  public:
    static constexpr const char* kFileName = "HouseAdsShowIdManagerData.dat";

    explicit HouseAdsShowIdManager(std::filesystem::path folder);

    // Reads the file once; an empty, blank, unreadable or malformed file (or entry)
    // leaves those counters at 0.
    void Load();
    bool Save() const;

    // Creates a missing counter with 0 (and writes the file when the value is 0).
    std::uint64_t GetShowIdForPlacement(int appId, const std::string& lang, int placementId);
    // A positive value adds, a negative one subtracts down to 0; then the file is written.
    void IncreaseShowIdForPlacement(int appId, const std::string& lang, int placementId,
                                    std::int64_t value);

    const std::filesystem::path& file() const { return file_; }

  private:
    struct PlacementEntry {
        int placementId = 0;
        std::uint64_t showId = 0;
    };
    struct LanguageEntry {
        std::string language;
        std::vector<PlacementEntry> placements;
    };
    struct AppEntry {
        int appId = 0;
        std::vector<LanguageEntry> languages;
    };
    PlacementEntry& Entry(int appId, const std::string& lang, int placementId);

    std::filesystem::path file_;
    std::vector<AppEntry> apps_;
};

}  // namespace velmora::QuilloryAdsManager
