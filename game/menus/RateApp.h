#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "game/startup/BackManager.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

// The store page of this game. The store's host ("storeHost") and the package
// identifier ("appPackageId") are settings.
namespace RateApp {
inline constexpr const char* kPattern = "/store/apps/details?id={0}";
std::string URL();
}  // namespace RateApp

// Asks the player to rate the game: rate marks the game as rated (saved before the
// store opens, so it is never asked again) and opens the store page; close only
// closes. Made from "UI_RateAppPanel", which the end of a level opens.
class UIRateAppPanel : public FadingPanel, public IBackAction {
  public:
    static constexpr const char* kTemplate = "UI_RateAppPanel";
    static constexpr float kFadeTime = 0.3f;

    void OnRateButtonPressed();
    void OnCloseButtonPressed();
    void OnBackAction() override { OnCloseButtonPressed(); }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    void Close();
    bool closing_ = false;
};

namespace RateAppPanel {
void RegisterTemplate();
}

}  // namespace velmora
