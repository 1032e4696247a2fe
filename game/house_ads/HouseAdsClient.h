#pragma once

#include <memory>

namespace velmora {

// Our own cross-promotion client. Until it is built, starting it does nothing.
class IHouseAdsClient {
  public:
    virtual ~IHouseAdsClient() = default;
    // `refreshSeconds`: how long a fetched placement stays valid.
    virtual void Start(int refreshSeconds) = 0;
};

class NoHouseAds final : public IHouseAdsClient {
  public:
    void Start(int) override {}
};

namespace HouseAds {
IHouseAdsClient& Client();
// Null puts the do-nothing client back.
void Install(std::shared_ptr<IHouseAdsClient> client);
}  // namespace HouseAds

}  // namespace velmora
