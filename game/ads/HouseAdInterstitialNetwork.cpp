/*
 * Turns a stored house ad into an interstitial: LoadAd takes an ad into ad_ and reports loaded or
 * failed, then Show opens a view over the current scene and passes its closing on through
 * onAdClosed. shown_ is never set back, so one object shows at most once and a further showing
 * needs a new one.
 */
#include "game/ads/HouseAdInterstitialNetwork.h"

#include "engine/scene/World.h"
#include "game/house_ads/HouseAdsManager.h"
#include "game/house_ads/HouseAdsViews.h"

namespace velmora {

using namespace QuilloryAdsManager;

void HouseAdInterstitialNetwork::Initialize(std::function<void()> onComplete) {
    if (onComplete)
        onComplete();
}

std::unique_ptr<IInterstitialAd> HouseAdInterstitialNetwork::CreateInterstitial(
    const std::string&) {
    return std::make_unique<HouseAdInterstitial>();
}

void HouseAdInterstitial::LoadAd() {
    HouseAdsManager* ads = HouseAdsManager::Existing();
    if (!ads || !ads->initialized()) {
        onAdFailedToLoad.Invoke("house ads not started");
        return;
    }
    // Asking also fetches the next ad for the visit after this one.
    auto ad = ads->AskForPlacementAd(Placement::FULL_SCREEN_BETTWEEN_LEVELS);
    // An ad of another type is refused like a missing one.
    if (!ad || (ad->adType != AdType::InterstitialPortrait &&
                ad->adType != AdType::InterstitialLandscape)) {
        onAdFailedToLoad.Invoke("no house ad stored for between levels");
        return;
    }
    ad_ = ad;
    onAdLoaded.Invoke();
}

void HouseAdInterstitial::Show() {
    World* world = World::Current();
    if (!IsLoaded() || !world)
        return;
    shown_ = true;
    InterstitialHouseAd* view = HouseAdsViews::ShowInterstitial(
        world->sceneRoot(), *ad_, Placement::FULL_SCREEN_BETTWEEN_LEVELS);
    // Without a view no close event would come, so it is raised here.
    if (!view) {
        onAdClosed.Invoke();
        return;
    }
    closed_ = view->onClosed.Subscribe([this] { onAdClosed.Invoke(); });
}

}  // namespace velmora
