#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::server {

// One cross-promotion campaign of the house-ad service.
struct AdCampaign {
    int64_t id = 0;
    int appId = 30;
    std::string language = "*";  // "pl", "en", or "*" for every language
    int platform = 0;            // 0: every platform
    int placement = 1;           // the client's placement number (1..4)
    int adType = 1;              // 1 banner, 2 portrait interstitial, 3 landscape
    std::string name;            // [a-z0-9_]; names the picture file and the reports
    std::string picture;         // the PNG bytes
    std::string clickUrl;
    std::string buttonText;
    std::string buttonColor = "#ff8806";
    int weight = 1;
    std::string starts;  // "YYYY-MM-DD", first day shown
    std::string ends;    // "YYYY-MM-DD", last day shown
};

// One report of a house-ad view, click or close as the client sent it.
struct AdEvent {
    int appId = 0;
    std::string language;
    int placement = 0;
    std::string adName;
    std::string event;
    double value = 0;
};

struct AdReportLine {
    std::string name;
    int64_t campaignId = 0;  // 0 when no campaign has that name any more
    int64_t views = 0, clicks = 0, closes = 0;
};

// Campaigns and reports, in the same database as the accounts but with tables and a
// migration history of their own. Safe to call from many threads.
class AdsStore {
  public:
    virtual ~AdsStore() = default;

    // Throws StoreError when the name is taken or the database fails.
    virtual int64_t Add(const AdCampaign& campaign) = 0;
    virtual bool Remove(int64_t id) = 0;
    // Without pictures.
    virtual std::vector<AdCampaign> List() = 0;
    // Campaigns shown on `day` for the request, in id order, without pictures.
    virtual std::vector<AdCampaign> Live(int appId, const std::string& language, int platform,
                                         int placement, const std::string& day) = 0;
    virtual std::optional<std::string> Picture(const std::string& name) = 0;
    virtual void Record(const AdEvent& event) = 0;
    // Views, clicks and closes per ad name, counted from `since` ("YYYY-MM-DD", empty:
    // from the beginning).
    virtual std::vector<AdReportLine> Report(const std::string& since) = 0;
    virtual int SchemaVersion() = 0;
};

// The same addresses as the account store: "sqlite:PATH" or "postgres://…".
std::unique_ptr<AdsStore> OpenAdsStore(const std::string& url);

}  // namespace velmora::server
