#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace velmora {

// One full-screen advertisement of an advertising network: loaded on request, shown
// once, then replaced. Notifications arrive on the main loop.
class IInterstitialAd {
  public:
    virtual ~IInterstitialAd() = default;
    // A plain ad request, without targeting.
    virtual void LoadAd() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    Event<> onAdLoaded;
    Event<> onAdClosed;
    Event<const std::string&> onAdFailedToLoad;  // the network's error text
};

// The advertising network as the game uses it. An Android build implements it over
// its SDK; the desktop shows the game's own house ads.
class IAdNetwork {
  public:
    virtual ~IAdNetwork() = default;
    // Starts the network; `onComplete` may run on another thread.
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
};

}  // namespace velmora
