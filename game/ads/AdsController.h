#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/AdNetwork.h"
#include "engine/scene/Node.h"
#include "game/game_room/GameEndPermissions.h"
#include "game/house_ads/RetryPolicy.h"

namespace velmora {

// The advertising service: keeps one interstitial of the network loaded and shows it
// when the end of a level asks (GameEndPermissions paces that). Lives for the run on
// the persistent node "AdsController". When it starts it asks for the first-run
// consent form and starts watching the consent status.
class AdsController : public Component, public IInterstitialAds {
  public:
    static constexpr const char* kHostName = "AdsController";
    static AdsController* Instance();

    // The network to use; by default the desktop's house-ad interstitials. Set before
    // InitializeAds.
    void SetNetwork(std::unique_ptr<IAdNetwork> network);
    IAdNetwork* network() const { return network_.get(); }

    void InitializeAds();
    void ShowInterstitialAd() override;

    std::string InterstitialAdUnitId;
    bool initialized = false;
    IInterstitialAd* interstitialAd() const { return interstitial_.get(); }

    // A failed load waits before the next one (2 s, then 5 s longer each time, at
    // most an hour, in real time) instead of asking again at once without end.
    std::function<double()> clock;
    const QuilloryAdsManager::RetryPolicy& retry() const { return retry_; }

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void LoadInterstitial();
    void OnLoaded();
    void OnFailed(const std::string& error);
    void OnClosed();
    double Now() const;

    std::unique_ptr<IAdNetwork> network_;
    std::unique_ptr<IInterstitialAd> interstitial_;
    std::vector<Subscription> interstitialEvents_;
    std::shared_ptr<std::atomic<bool>> startCompleted_ = std::make_shared<std::atomic<bool>>(false);
    bool startHandled_ = false;
    QuilloryAdsManager::RetryPolicy retry_;
};

}  // namespace velmora
