#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/scene/Node.h"
#include "game/house_ads/AdsCaching.h"
#include "game/house_ads/HouseAdsShowIdManager.h"
#include "game/house_ads/HouseAdsTypes.h"
#include "game/house_ads/HttpRequester.h"
#include "game/house_ads/RetryPolicy.h"

namespace velmora::QuilloryAdsManager {

// The longest picture or video an ad may bring; a longer download is cut off and
// counts as a failure.
inline constexpr std::size_t kMaxAdPictureBytes = 4u << 20;
inline constexpr std::size_t kMaxAdVideoBytes = 32u << 20;

// The house-ad client: asks the house-ad server which ad a placement shows, fetches
// its file and stores it (AdsCaching) for the placement's next visit. Lives for the
// run on the persistent node "HouseAdsManager".
class HouseAdsManager : public Component {
  public:
    static constexpr const char* kHostName = "HouseAdsManager";
    static constexpr const char* urlAdForPlacement = "GetAd.php";
    static constexpr const char* kVersion = "1.2";
    static HouseAdsManager* Instance();
    static HouseAdsManager* Existing();

    // The start of the client: identity, counters, the store and the framing
    // pictures' download. The server address is HouseAdsSettings::ServerUrl().
    void InitializeHouseAdsManager(int appId);
    bool initialized() const { return adsCaching_ != nullptr; }

    // The stored ad (or none); in every case a fresh request for the placement goes out.
    std::optional<HouseAdDTO> AskForPlacementAd(Placement placement);
    // Only the requests, nothing promoted or shown: the loading screen asks early, so
    // that even a new player's first main menu has its ads stored.
    void PrefetchPlacementAds(std::initializer_list<Placement> placements);

    int appId = 0;
    std::string systemLanguage;  // "Polish" or "English"
    std::string language;        // "pl" or "en"
    std::string http;            // base address, ending with "/"
    int platformType = 0;

    AdsCaching* adsCaching() { return adsCaching_.get(); }
    HouseAdsShowIdManager* showIds() { return showIds_.get(); }

    // The clock the retry waits are measured on; real time unless a test sets one.
    std::function<double()> clock;
    // Requests alive (sending, downloading or waiting to try again).
    int RequestCount() const;
    std::int64_t requestNumber() const { return nextRequestNumber_; }
    // When the request for the placement is next sent, if it is waiting (tests).
    std::optional<double> RetryDueAt(Placement placement) const;

    // Raised after each delivered answer has been stored (tests, the ad network).
    Event<Placement> onAdStored;

  protected:
    void Update() override;

  private:
    struct Request {
        std::int64_t number = 0;
        std::string url;
        HouseAdRequestDTO body;
        HouseAdResponseDTO response;
        RetryPolicy retry;
        HttpRequestToken transfer;
        bool done = false;
    };
    double Now() const;
    void SendRequest(Placement placement);
    void Send(Request& r);
    void OnAnswer(Request& r, const HttpRequesterResult& result);
    void OnFile(Request& r, const HttpRequesterResult& result);
    void Fail(Request& r, const std::string& why);
    void ReceiveWebResponseAd(const HouseAdRequestDTO& request, const HouseAdResponseDTO& response,
                              const std::string* data);

    std::unique_ptr<AdsCaching> adsCaching_;
    std::unique_ptr<HouseAdsShowIdManager> showIds_;
    std::vector<std::unique_ptr<Request>> requests_;
    std::int64_t nextRequestNumber_ = 0;
};

// Where the house-ad server is: an explicit override (tests), else the environment
// variable VELMORA_ADS_URL (the desktop run script), else the shipped
// "DataFiles/house_ads_settings" [server] url.
namespace HouseAdsSettings {
std::string ServerUrl();
void SetServerUrlOverride(std::optional<std::string> url);
}  // namespace HouseAdsSettings

}  // namespace velmora::QuilloryAdsManager
