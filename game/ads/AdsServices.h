#pragma once

#include <cstdint>
#include <memory>

namespace velmora {

// Whether the data-protection consent lets the game go on, as the consent host says.
enum class ConsentStatus : std::int32_t {
    UNKNOWN = 0,
    NOT_REQUIRED = 1,
    REQUIRED = 2,
    OBTAINED = 3
};

// Where the consent status comes from: the host activity on a phone. A desktop has no
// consent form to show, so its source answers NOT_REQUIRED.
class IConsentStatusSource {
  public:
    virtual ~IConsentStatusSource() = default;
    virtual ConsentStatus Status() const = 0;
};

class NotRequiredConsent final : public IConsentStatusSource {
  public:
    ConsentStatus Status() const override { return ConsentStatus::NOT_REQUIRED; }
};

// The interstitial network. Until an ad network is plugged in, starting it does nothing.
class IAdvertisingService {
  public:
    virtual ~IAdvertisingService() = default;
    virtual void Start() = 0;
};

class NoAdvertising final : public IAdvertisingService {
  public:
    void Start() override {}
};

// The run's consent source and ad network; null puts the desktop defaults back.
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
