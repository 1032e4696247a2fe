/*
 * Polls the consent status on a restarted countdown until it is settled; without a PersistentTimer
 * instance the polling never begins.
 */
#include "game/ads/ParvaneConsentHandler.h"

#include "engine/core/Log.h"
#include "game/ads/EU_consent.h"
#include "game/player_state/PersistentTimer.h"

namespace velmora {

void ParvaneConsentHandler::Start() {
    PersistentTimer* timers = PersistentTimer::Instance();
    if (!timers)
        return;
    task_ = timers->AddNewTask(kTimerName, kCountdown);
    Log::Warning("Timer ADD");
    Listen(task_->OnTimerFinished, [this] { OnTimerFinished(); });
    watching_ = true;
    task_->StartTimer();
}

void ParvaneConsentHandler::OnTimerFinished() {
    const std::int32_t status = EU_consent::GetConsentStatus();
    Log::Info("Consent status: " + ConsentStatusName(status));
    // Each run of the timer gives one check: a status settled 5 s after the start is noticed at
    // about 6 s, on the third check.
    if (status == static_cast<std::int32_t>(ConsentStatus::UNKNOWN) ||
        status == static_cast<std::int32_t>(ConsentStatus::REQUIRED)) {
        task_->StartTimer();
        return;
    }
    watching_ = false;
}

}  // namespace velmora
