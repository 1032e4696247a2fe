#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "server/AdsStore.h"

namespace velmora::server {

struct AdsOptions {
    // Where the house-ad scripts live on this server ("/ads/GetAd.php").
    std::string prefix = "/ads/";
    // The address the answers name pictures by ("https://ads.example.org/ads/"); empty:
    // "http://" + the request's Host + prefix, which serves a loopback run as it is.
    std::string publicUrl;
    // The six framing pictures of interstitials.
    std::filesystem::path staticDir;
};

struct AdsReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// The longest report body taken; real ones are about 150 bytes.
inline constexpr size_t kMaxAdReportBytes = 2048;
// The largest campaign picture taken on import.
inline constexpr size_t kMaxCampaignPictureBytes = 512 * 1024;
inline constexpr uint32_t kMaxCampaignPictureSide = 2048;

// The six names of the framing pictures, which are also their file names.
extern const char* const kStaticSpriteNames[6];

// Campaign names become file names in addresses: lower-case letters, digits and '_'.
bool IsCampaignName(std::string_view name);
// "YYYY-MM-DD" with a plausible month and day.
bool IsDay(std::string_view text);
// Checks a campaign before it is stored; empty when fit, else why not.
std::string CheckCampaign(const AdCampaign& campaign);

// The house-ad service: GetAd.php, GetStaticSprites.php, Analytics.php and the
// pictures they name, all under the prefix. Thread-safe.
class AdsService {
  public:
    AdsService(AdsStore& store, AdsOptions options);

    // The answer, or nullopt when the path is not under the prefix.
    std::optional<AdsReply> Handle(std::string_view method, std::string_view path,
                                   std::string_view body, std::string_view host) const;

    // Which campaign a device sees on its `views`-th answer: the live campaigns take
    // turns in id order, each for as many answers as its weight. -1 when none is live.
    static int64_t Rotate(const std::vector<AdCampaign>& live, uint64_t views);

  private:
    AdsReply GetAd(std::string_view body, const std::string& base) const;
    AdsReply GetStaticSprites(std::string_view body, const std::string& base) const;
    AdsReply Analytics(std::string_view body) const;
    AdsReply File(std::string_view rest) const;
    std::string BaseUrl(std::string_view host) const;

    AdsStore& store_;
    AdsOptions options_;
};

}  // namespace velmora::server
