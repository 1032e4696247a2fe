#pragma once

#include <functional>

namespace velmora {

struct PlayerData;

// The interstitial advertisement service as the end of a level uses it.
class IInterstitialAds {
  public:
    virtual ~IInterstitialAds() = default;
    virtual void ShowInterstitialAd() = 0;
};

// What may follow a completed level: the rate-app panel or an interstitial, paced by
// the number of completed levels. The counters live in the player record; the record
// is saved after the count goes up.
class GameEndPermissions {
  public:
    // The run's ad service; none until the advertising network is set up.
    static void SetAdsService(IInterstitialAds* service);
    static IInterstitialAds* AdsService();
    // Where the rate-app panel goes; by default the panel "UI_RateAppPanel" is made
    // under the scene root.
    static void SetRateAppPanelOpener(std::function<void()> opener);

    static void IncreaseCompletedGames();
    // Opens the rate-app panel when the pacing allows it; whether it did.
    static bool RequestRateAppPanel();
    static bool CanRateAppBeShow();
    static void ShowRateAppPanel();
    static void RequestAd();
    static bool CanAdBeShow();
    static void ShowAd();

    // The pacing rules on their own: first after `firstAfter` completed levels, then
    // every `frequency` levels (0: only that first time).
    static bool CanRateAppBeShow(const PlayerData& data, int firstAfter, int frequency);
    static bool CanAdBeShow(const PlayerData& data, int firstAfter, int frequency);

    // The end-of-level order: count the level, then the rate-app panel, else an ad.
    static void HandlePanels();
};

}  // namespace velmora
