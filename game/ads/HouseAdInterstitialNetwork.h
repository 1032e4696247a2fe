#pragma once

#include <optional>

#include "engine/platform/AdNetwork.h"
#include "game/house_ads/HouseAdsTypes.h"

namespace velmora {

// The desktop's advertising network: interstitials are the game's own house ads of
// the between-levels placement, stored by the house-ad client and shown full screen.
class HouseAdInterstitialNetwork : public IAdNetwork {
  public:
    void Initialize(std::function<void()> onComplete) override;
    std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
};

class HouseAdInterstitial : public IInterstitialAd {
  public:
    void LoadAd() override;
    bool IsLoaded() const override { return ad_.has_value() && !shown_; }
    void Show() override;

  private:
    std::optional<QuilloryAdsManager::HouseAdDTO> ad_;
    bool shown_ = false;
    Subscription closed_;
};

}  // namespace velmora
