#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The consent status as the platform host reports it.
enum class ConsentStatus : std::int32_t {
    UNKNOWN = 0,
    NOT_REQUIRED = 1,
    REQUIRED = 2,
    OBTAINED = 3,
};
// "OBTAINED" for 3; the number itself for a value outside the list.
std::string ConsentStatusName(std::int32_t status);

// The data-protection consent form, owned by the platform's host. The Android build
// implements this over its host activity's four methods (kShowConsentFirstTime and
// the rest, called on the current activity without arguments); the desktop shows the
// game's own dialog.
class IConsentHost {
  public:
    static constexpr std::string_view kShowConsentFirstTime = "ShowConsentFirstTime";
    static constexpr std::string_view kRequestConsent = "RequestConsent";
    static constexpr std::string_view kCheckIfConsentAvailable = "CheckIfConsentAvailable";
    static constexpr std::string_view kGetStatus = "getStatus";

    virtual ~IConsentHost() = default;
    // The host decides whether the form is needed and shows it.
    virtual void ShowConsentFirstTime() = 0;
    // Shows the form again.
    virtual void RequestConsent() = 0;
    virtual bool CheckIfConsentAvailable() = 0;
    virtual std::int32_t GetStatus() = 0;
};

// The run's consent host (none: consent is not asked for, status UNKNOWN).
class ConsentHosts {
  public:
    static void Set(IConsentHost* host);
    static IConsentHost* Current();
};

}  // namespace velmora
