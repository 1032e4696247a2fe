/*
 * Holds the run-wide instance and its one-time start-up. Platform hooks and creation steps sit in
 * function-local statics, so they can be filled before an instance exists. Awake then applies the
 * hooks, seeds the general generator, reads settings and runs the steps in that order.
 */
#include "game/player_state/Globals.h"

#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/io/Settings.h"
#include "game/player_state/NamesManager.h"

namespace velmora {
namespace {

std::vector<Globals::CreationStep>& Steps() {
    static std::vector<Globals::CreationStep> steps;
    return steps;
}

}  // namespace

Globals::Platform& Globals::platform() {
    static Platform p;
    return p;
}

void Globals::AddCreationStep(CreationStep step) {
    Steps().push_back(std::move(step));
}
void Globals::ClearCreationSteps() {
    Steps().clear();
}

Globals::Globals() = default;

Globals* Globals::Instance() {
    return HostedService<Globals>::Instance("Utilities");
}
Globals* Globals::Existing() {
    return HostedService<Globals>::Existing();
}

void Globals::Awake() {
    // A repeated Awake must not reseed the generator or run the steps twice.
    if (created_)
        return;
    created_ = true;
    Platform& p = platform();
    if (p.setFrameRate)
        p.setFrameRate(false, kTargetFrameRate);
    if (p.setNeverSleep)
        p.setNeverSleep(true);
    if (p.setMultiTouch)
        p.setMultiTouch(false);
    // The general generator only; list shuffles keep their own generator.
    if (p.tickCountMs)
        Random::General().Seed(p.tickCountMs());
    ios = p.ios;
    privacyPolicyLink = Settings::GetString("privacyPolicyLink");
    for (const auto& step : Steps())
        step(*this);
    // Comes after the steps so that a list supplied by one of them is kept.
    if (!avatarNames)
        avatarNames = std::make_shared<AvatarNames>();
}

}  // namespace velmora
