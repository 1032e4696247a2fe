/*
 * Connects game start-up to the house-ad manager through a replaceable client held in one shared
 * slot, which is filled with the real client on first use.
 */
#include "game/house_ads/HouseAdsClient.h"

#include "game/house_ads/HouseAdsManager.h"

namespace velmora {

void HouseAdsManagerClient::Start(int appId) {
    using QuilloryAdsManager::HouseAdsManager;
    using QuilloryAdsManager::Placement;
    // Initialization must come first, because PrefetchPlacementAds() does nothing while the
    // manager has no store.
    HouseAdsManager::Instance()->InitializeHouseAdsManager(appId);
    HouseAdsManager::Instance()->PrefetchPlacementAds(
        {Placement::MAIN_MENU_BANNER, Placement::FULL_SCREEN_START});
}

}  // namespace velmora

namespace velmora::HouseAds {
namespace {
std::shared_ptr<IHouseAdsClient>& Slot() {
    static std::shared_ptr<IHouseAdsClient> client = std::make_shared<HouseAdsManagerClient>();
    return client;
}
}  // namespace

// The slot owns the client, so do not keep this reference across Install().
IHouseAdsClient& Client() {
    return *Slot();
}

void Install(std::shared_ptr<IHouseAdsClient> client) {
    Slot() = client ? std::move(client) : std::make_shared<HouseAdsManagerClient>();
}

}  // namespace velmora::HouseAds
