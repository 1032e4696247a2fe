#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace velmora {

class AvatarNames;
class ILevelData;
class ProgressManager;

// The game's fixed settings and a few run-wide references, on the "Utilities" host.
// Creating it sets up the run: frame rate, screen, touch, the random seed, and the
// services other subsystems hang on it.
class Globals : public Component {
  public:
    // What creation asks of the platform. The back-end fills these in before the first
    // Globals is created; the defaults do nothing, which suits headless runs.
    struct Platform {
        std::function<void(bool vsync, int targetFrameRate)> setFrameRate;
        std::function<void(bool neverSleep)> setNeverSleep;
        std::function<void(bool multiTouch)> setMultiTouch;
        std::function<std::uint32_t()> tickCountMs;  // milliseconds since the system started
        bool ios = false;
    };
    static Platform& platform();

    // Subsystems that Globals creates at start register their step here (story
    // progress, avatar names, back navigation, platform sign-in). Steps run in order.
    using CreationStep = std::function<void(Globals&)>;
    static void AddCreationStep(CreationStep step);
    static void ClearCreationSteps();

    Globals();

    // The run's instance, created on first use; null without a world.
    static Globals* Instance();
    // Without creating one.
    static Globals* Existing();

    static constexpr int kTargetFrameRate = 60;

    const int showAdsFirstAppearAfterLevel = 1;
    const int showAdsFrequency = 2;
    const int rateAppPanelFirstAppearAfterLevel = 1;
    const int rateAppPanelShowFrequency = 2;
    const int worldsCount = 29;
    const int worldLevelsCount = 25;
    const int additionalWinMoney = 300;
    bool defaultKeyboardSize = false;
    // A setting ("privacyPolicyLink"), read when Globals is created.
    std::string privacyPolicyLink;
    bool ios = false;
    bool serverLoggedIn = false;
    std::shared_ptr<ILevelData> levelData;

    std::shared_ptr<ProgressManager> progressManager;
    // Read from "NamesMale" and "NamesFemale" when Globals is created.
    std::shared_ptr<AvatarNames> avatarNames;
    Component* backManager = nullptr;
    Component* serviceFacade = nullptr;
    // The sign-in facade's state; set by whoever adds the facade.
    std::function<bool()> platformAuthenticated;
    bool PlatformAuthenticated() const { return platformAuthenticated && platformAuthenticated(); }

  protected:
    void Awake() override;

  private:
    bool created_ = false;
};

}  // namespace velmora
