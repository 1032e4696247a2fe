#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/ConsentHost.h"

namespace velmora {

// The consent bridge: the game's four questions to the platform host's consent form.
class EU_consent {
  public:
    static constexpr const char* kShowConsentFirstTimeKey = "showConsentFirstTime";

    // Marks the first-run form as requested ("showConsentFirstTime" = 1), then asks
    // the host, which decides whether the form is needed.
    static void showConsentFirstTime();
    static void requestConsent();
    static bool CheckIfConsentAvailable();
    static std::int32_t GetConsentStatus();

    // The options screen's consent button: the form again where the host has one,
    // else the privacy page in the browser.
    static void ReopenConsent();
    // The privacy page: Globals' "privacyPolicyLink", else the shipped address.
    static std::string PrivacyPolicyLink();
};

}  // namespace velmora
