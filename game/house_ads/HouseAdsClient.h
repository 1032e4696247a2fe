#pragma once

#include <memory>

namespace velmora {

// Our own cross-promotion client, started once at start-up.
class IHouseAdsClient {
  public:
    virtual ~IHouseAdsClient() = default;
    // `appId`: this game's id at the house-ad server.
    virtual void Start(int appId) = 0;
};

class NoHouseAds final : public IHouseAdsClient {
  public:
    void Start(int) override {}
};

// HouseAdsManager: it asks early for the main menu's banner and start interstitial.
class HouseAdsManagerClient final : public IHouseAdsClient {
  public:
    void Start(int appId) override;
};

namespace HouseAds {
IHouseAdsClient& Client();
// Null puts HouseAdsManagerClient back.
void Install(std::shared_ptr<IHouseAdsClient> client);
}  // namespace HouseAds

}  // namespace velmora
