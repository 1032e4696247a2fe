#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/formats/Ini.h"
#include "game/house_ads/HouseAdsTypes.h"

namespace velmora::QuilloryAdsManager {

// One placement's "status.ini": what tmp/ and uncompressed/ hold. Missing, it is
// created with the initial values; every change is written atomically.
class AdsCachingStatus {
  public:
    explicit AdsCachingStatus(std::filesystem::path file);

    int GetInt(std::string_view key) const { return ini_.GetInt("status", key, 0); }
    std::string GetString(std::string_view key) const { return ini_.GetString("status", key); }
    void Set(std::string_view key, int value) { ini_.SetInt("status", key, value); }
    void Set(std::string_view key, std::string_view value);
    bool Save() const;

  private:
    std::filesystem::path file_;
    IniFile ini_;
};

// The house ads stored on the device, one folder per placement under
// P/{appId}/{language}/. An answer goes to tmp/; the next visit promotes it to
// uncompressed/ and shows it, so a view always shows an earlier answer while the
// current request fetches the next. Only fixed names become paths; the answer's
// texts are kept in the status file, never used to name a file.
class AdsCaching {
  public:
    AdsCaching(std::filesystem::path persistentFolder, int appId, std::string language);

    bool IsAdCached(int placement) const;
    std::optional<HouseAdDTO> GetCachedAd(int placement);
    void CacheAd(const HouseAdRequestDTO& request, const HouseAdResponseDTO& response,
                 const std::string& data, const std::string& optionalData);
    void DeletePlacement(int placement);

    int appId() const { return appId_; }
    const std::string& language() const { return language_; }
    std::filesystem::path PlacementFolder(int placement) const;

  private:
    std::filesystem::path root_;
    int appId_;
    std::string language_;
};

// The file an ad of this type is stored in ("sprite.png", "video.mp4"); empty for
// types that store nothing.
const char* AdFileName(int adType);

}  // namespace velmora::QuilloryAdsManager
