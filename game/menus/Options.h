#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "engine/tween/Tween.h"
#include "game/startup/BackManager.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class Image;

enum class ToogleButtonType : int { soundButton = 0, musicButton = 1 };

// An on/off switch with a sliding knob, bound to the sound or the music setting.
class ButtonsToogle : public Component {
  public:
    float activePositionX = 36;
    float inactivePositionX = -36;
    float toggleTime = 0.25f;
    int buttonType = static_cast<int>(ToogleButtonType::soundButton);
    WeakRef<Image> activeImage;
    WeakRef<Image> inactiveImage;
    WeakRef<Node> holder;
    bool isActive = true;
    float progress = 1;
    long long animationId = -1;

    void OnButtonClick();
    void Draw(float value);
    bool Sliding() const { return slide_.IsActive(); }

  protected:
    void Awake() override;
    void Start() override;

  private:
    TweenHandle slide_;
};

// The options panel: sound and music switches, nick and face changes, rating, the
// other game and privacy. Made from "UI_Options".
class OptionsController : public FadingPanel, public IBackAction {
  public:
    static constexpr const char* kTemplate = "UI_Options";

    // Asks the player's data-protection consent again where the consent form is
    // available; false when it is not (the privacy page opens instead). Set by the
    // consent layer.
    static inline std::function<bool()> askConsentAgain;

    std::string otherGameURL;
    float fadeTime = 0.5f;

    void ClosePanel();
    void OnClickRateUsButton();
    void OnClickOtherGameButton();
    void OnClickNickChangeButton();
    void OnClickChangeAvatarButton();
    void OnClickPrivacyButton();
    void OnBackAction() override { ClosePanel(); }
    void FadeIn();
    void FadeOut();

    static std::string PrivacyPolicyLink();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    bool closing_ = false;
};

namespace OptionsPanel {
void RegisterTemplate();
OptionsController* OpenOptions(Node& parent);
}  // namespace OptionsPanel

}  // namespace velmora
