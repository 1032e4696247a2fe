#include "game/house_ads/HouseAdsClient.h"

namespace velmora::HouseAds {
namespace {
std::shared_ptr<IHouseAdsClient>& Slot() {
    static std::shared_ptr<IHouseAdsClient> client = std::make_shared<NoHouseAds>();
    return client;
}
}  // namespace

IHouseAdsClient& Client() {
    return *Slot();
}

void Install(std::shared_ptr<IHouseAdsClient> client) {
    Slot() = client ? std::move(client) : std::make_shared<NoHouseAds>();
}

}  // namespace velmora::HouseAds
