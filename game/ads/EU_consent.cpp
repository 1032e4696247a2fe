/*
 * Forwards consent questions to whichever host is current, looked up afresh on every call and
 * never kept. Without a host, requests do nothing, the form counts as unavailable and the status
 * reads UNKNOWN.
 */
#include "game/ads/EU_consent.h"

#include "engine/formats/Ini.h"
#include "engine/io/Settings.h"
#include "engine/platform/OpenUrl.h"
#include "game/player_state/Globals.h"

namespace velmora {

void EU_consent::showConsentFirstTime() {
    // Saved before the host is asked, so the mark is written even when there is no host.
    Settings::SetInt(kShowConsentFirstTimeKey, 1);
    Settings::Flush();
    if (IConsentHost* host = ConsentHosts::Current())
        host->ShowConsentFirstTime();
}

void EU_consent::requestConsent() {
    if (IConsentHost* host = ConsentHosts::Current())
        host->RequestConsent();
}

bool EU_consent::CheckIfConsentAvailable() {
    IConsentHost* host = ConsentHosts::Current();
    return host && host->CheckIfConsentAvailable();
}

std::int32_t EU_consent::GetConsentStatus() {
    IConsentHost* host = ConsentHosts::Current();
    return host ? host->GetStatus() : static_cast<std::int32_t>(ConsentStatus::UNKNOWN);
}

std::string EU_consent::PrivacyPolicyLink() {
    if (Globals* g = Globals::Instance(); g && !g->privacyPolicyLink.empty())
        return g->privacyPolicyLink;
    return IniFile::FromResource("DataFiles/ads_settings").GetString("consent", "privacy_url");
}

// With no host this takes the browser branch too, since CheckIfConsentAvailable is then false.
void EU_consent::ReopenConsent() {
    if (CheckIfConsentAvailable())
        requestConsent();
    else
        UrlOpener::Open(PrivacyPolicyLink());
}

}  // namespace velmora
