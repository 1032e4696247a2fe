/*
 * Keeps the run's consent source and advertising service in one State, built with the desktop
 * defaults on first use and replaceable through the Install functions. The desktop classes pass
 * calls on to EU_consent and AdsController.
 */
#include "game/ads/AdsServices.h"

#include "game/ads/AdsController.h"
#include "game/ads/DesktopConsentHost.h"
#include "game/ads/EU_consent.h"

namespace velmora {

ConsentStatus HostConsent::Status() const {
    return static_cast<ConsentStatus>(EU_consent::GetConsentStatus());
}

void DesktopAdvertising::Prepare() {
    // The host must be in place first: AdsController's Start asks for the consent form.
    DesktopConsentHost::Install();
    AdsController::Instance();
}

void DesktopAdvertising::Start() {
    AdsController::Instance()->InitializeAds();
}

}  // namespace velmora

namespace velmora::AdsServices {
namespace {

struct State {
    std::shared_ptr<IConsentStatusSource> consent = std::make_shared<HostConsent>();
    std::shared_ptr<IAdvertisingService> advertising = std::make_shared<DesktopAdvertising>();
    bool advertisingStarted = false;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

IConsentStatusSource& Consent() {
    return *S().consent;
}

void InstallConsent(std::shared_ptr<IConsentStatusSource> source) {
    S().consent = source ? std::move(source) : std::make_shared<HostConsent>();
}

IAdvertisingService& Advertising() {
    return *S().advertising;
}

void InstallAdvertising(std::shared_ptr<IAdvertisingService> service) {
    S().advertising = service ? std::move(service) : std::make_shared<DesktopAdvertising>();
}

void StartAdvertisingOnce() {
    if (S().advertisingStarted)
        return;
    // Set before Start, so a call made from inside Start returns at once.
    S().advertisingStarted = true;
    S().advertising->Start();
}

void ResetForTests() {
    // Installed services stay; AdsController keeps its own initialized flag.
    S().advertisingStarted = false;
}

}  // namespace velmora::AdsServices
