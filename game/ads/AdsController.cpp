/*
 * Keeps at most one interstitial ad in hand and replaces it as it is used. InitializeAds starts
 * the network, whose completion only raises an atomic flag; Update sees the flag and makes the
 * first load. From there events drive the cycle: closing an ad loads the next one, and a failed
 * load books a retry that Update picks up when it is due. Awake registers this object with
 * GameEndPermissions and OnDestroy withdraws it.
 */
#include "game/ads/AdsController.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/formats/Ini.h"
#include "game/ads/EU_consent.h"
#include "game/ads/HouseAdInterstitialNetwork.h"
#include "game/ads/ParvaneConsentHandler.h"

namespace velmora {

AdsController* AdsController::Instance() {
    return HostedService<AdsController>::Instance(kHostName);
}

void AdsController::Awake() {
    InterstitialAdUnitId =
        IniFile::FromResource("DataFiles/ads_settings").GetString("interstitial", "unit_id");
    GameEndPermissions::SetAdsService(this);
}

void AdsController::OnDestroy() {
    // Withdraws only its own registration, so a service that has since taken the place stays
    // registered.
    if (GameEndPermissions::AdsService() == this)
        GameEndPermissions::SetAdsService(nullptr);
    interstitialEvents_.clear();
    interstitial_.reset();
}

void AdsController::Start() {
    EU_consent::showConsentFirstTime();
    if (!node()->GetComponent<ParvaneConsentHandler>())
        node()->AddComponent<ParvaneConsentHandler>();
}

double AdsController::Now() const {
    return clock ? clock() : Time::realtimeSinceStartup();
}

void AdsController::SetNetwork(std::unique_ptr<IAdNetwork> network) {
    network_ = std::move(network);
}

void AdsController::InitializeAds() {
    if (initialized)
        return;
    if (!network_)
        network_ = std::make_unique<HouseAdInterstitialNetwork>();
    Log::Info("Parvane: INITIALIZING 1");
    initialized = true;
    // The network may finish on a thread of its own: only a flag crosses over, and
    // the rest happens in the next Update on the main loop.
    network_->Initialize([flag = startCompleted_] {
        Log::Info("Parvane: INITIALIZING 2");
        // The lambda owns a shared_ptr copy of the flag, so a late completion still writes to live
        // memory after this controller is gone.
        flag->store(true);
    });
}

void AdsController::Update() {
    if (!startHandled_ && startCompleted_->load()) {
        startHandled_ = true;
        Log::Info("Parvane: INITIALIZING 3");
        LoadInterstitial();
    }
    if (retry_.TakeDue(Now()))
        LoadInterstitial();
}

void AdsController::LoadInterstitial() {
    if (!network_)
        return;
    if (interstitial_) {
        // Subscriptions go before the ad they listen to, so no handler here is reached while it is
        // being torn down.
        interstitialEvents_.clear();
        interstitial_.reset();
        Log::Info("Parvane: Previous Interstitial Ad Destroyed");
    }
    interstitial_ = network_->CreateInterstitial(InterstitialAdUnitId);
    if (!interstitial_)
        return;
    // Handlers are attached before LoadAd, so a network that reports its result inside that call
    // is still heard.
    interstitialEvents_.push_back(
        interstitial_->onAdLoaded.Subscribe(Bind(this, &AdsController::OnLoaded)));
    interstitialEvents_.push_back(
        interstitial_->onAdClosed.Subscribe(Bind(this, &AdsController::OnClosed)));
    interstitialEvents_.push_back(
        interstitial_->onAdFailedToLoad.Subscribe(Bind(this, &AdsController::OnFailed)));
    Log::Info("Parvane: Load Interstitial Ad Request");
    interstitial_->LoadAd();
}

void AdsController::OnLoaded() {
    retry_.Restart();
    Log::Info("Parvane: LOADED Interstitial Ad");
}

void AdsController::OnFailed(const std::string& error) {
    Log::Error("Parvane: Interstitial failed to load: " + error);
    retry_.Failed(Now());
}

void AdsController::OnClosed() {
    retry_.Restart();
    LoadInterstitial();
}

void AdsController::ShowInterstitialAd() {
    if (interstitial_ && interstitial_->IsLoaded())
        interstitial_->Show();
    Log::Info("Parvane: Show Interstitial Ad");
}

}  // namespace velmora
