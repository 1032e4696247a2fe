#include "game/ads/AdsServices.h"

namespace velmora::AdsServices {
namespace {

struct State {
    std::shared_ptr<IConsentStatusSource> consent = std::make_shared<NotRequiredConsent>();
    std::shared_ptr<IAdvertisingService> advertising = std::make_shared<NoAdvertising>();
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
    S().consent = source ? std::move(source) : std::make_shared<NotRequiredConsent>();
}

IAdvertisingService& Advertising() {
    return *S().advertising;
}

void InstallAdvertising(std::shared_ptr<IAdvertisingService> service) {
    S().advertising = service ? std::move(service) : std::make_shared<NoAdvertising>();
}

void StartAdvertisingOnce() {
    if (S().advertisingStarted)
        return;
    S().advertisingStarted = true;
    S().advertising->Start();
}

void ResetForTests() {
    S().advertisingStarted = false;
}

}  // namespace velmora::AdsServices
