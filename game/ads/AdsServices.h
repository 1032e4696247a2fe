#pragma once

#include <memory>

#include "engine/platform/ConsentHost.h"

namespace velmora {

// Where start-up reads whether the data-protection consent lets the game go on. The
// game's source asks the run's consent host (EU_consent); tests and builds without a
// consent form install their own.
class IConsentStatusSource {
  public:
    virtual ~IConsentStatusSource() = default;
    virtual ConsentStatus Status() const = 0;
};

class NotRequiredConsent final : public IConsentStatusSource {
  public:
    ConsentStatus Status() const override { return ConsentStatus::NOT_REQUIRED; }
};

// The status the run's consent host reports (EU_consent::GetConsentStatus).
class HostConsent final : public IConsentStatusSource {
  public:
    ConsentStatus Status() const override;
};

// The interstitial network. Prepare comes before the consent wait (the service's first
// frame asks for the consent form), Start after it.
class IAdvertisingService {
  public:
    virtual ~IAdvertisingService() = default;
    virtual void Prepare() {}
    virtual void Start() = 0;
};

class NoAdvertising final : public IAdvertisingService {
  public:
    void Start() override {}
};

// The desktop's: our own consent dialog as the consent host, and AdsController with
// the house-ad interstitials.
class DesktopAdvertising final : public IAdvertisingService {
  public:
    void Prepare() override;
    void Start() override;
};

// The run's consent source and ad network; null puts the game's own (HostConsent,
// DesktopAdvertising) back.
namespace AdsServices {
IConsentStatusSource& Consent();
void InstallConsent(std::shared_ptr<IConsentStatusSource> source);
IAdvertisingService& Advertising();
void InstallAdvertising(std::shared_ptr<IAdvertisingService> service);
// The network starts once per run, however often start-up asks.
void StartAdvertisingOnce();
// Between tests: the next StartAdvertisingOnce starts again.
void ResetForTests();
}  // namespace AdsServices

}  // namespace velmora
