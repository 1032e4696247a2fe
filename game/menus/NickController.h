#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "engine/tween/Tween.h"
#include "game/server_client/ServerCommunication.h"
#include "game/startup/BackManager.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class Button;
class Image;
class InputField;
class Text;

// One alert line under the nick: a background and a text that fade in and out
// together.
class ShowNickAlertMsg : public Component {
  public:
    float AlertMsgAnimationTime = 0.25f;
    bool IsActive = false;
    WeakRef<Text> alertMessageText;
    WeakRef<Image> image;
    float progress = 0;

    void Show();
    void Hide();

  protected:
    void Awake() override;

  private:
    void AnimateTo(float target);
    void Apply(float value);
    TweenHandle tween;
};

// On the nick input: keeps the OK button off until the nick could be sent, and turns
// what is typed to upper case. It also says at once why a nick the server would
// refuse cannot be sent.
class ChangeNickInputField : public Component {
  public:
    int MinNickLength = 3;
    WeakRef<Button> OkButton;
    WeakRef<ShowNickAlertMsg> BarWorldMessage;
    WeakRef<ShowNickAlertMsg> NickAlreadyExistsMessage;
    // The client's own refusal with its reason.
    WeakRef<ShowNickAlertMsg> RuleMessage;
    WeakRef<Text> okButtonText;
    WeakRef<InputField> inputField;

    void OnInputFieldUpdate();
    void Capitalize();
    // Whether the nick as it stands may be sent; shows the reason when not.
    bool CheckBeforeSending();

  protected:
    void Awake() override;
};

// The nick panel: the player types a nick, the server is asked to create the
// account with it, and the panel either closes with the nick taken over or says why
// not. Made from "UI_NickPanel"; ShowNickPanel() is the way in.
class NickController : public FadingPanel, public IRegisterResponse, public IBackAction {
  public:
    static constexpr const char* kTemplate = "UI_NickPanel";

    float TimeFadeIn = 0.3f;
    float TimeFadeOut = 0.3f;
    WeakRef<Button> acceptButton;
    WeakRef<Button> cancelButton;
    WeakRef<ShowNickAlertMsg> nickContainsBadWordsMessage;
    WeakRef<ShowNickAlertMsg> nickExistsMessage;
    WeakRef<InputField> inputField;
    std::string defaultName = "nick_default";
    WeakRef<Text> okButtonText;
    WeakRef<ServerCommunication> communication;

    void Setup(std::function<void()> callback, bool closeEnabled);

    void OnClickOK();
    void OnClickBackButton();
    void OnBackAction() override;
    void OnRegisterResponse(REGISTER_RESPONSE response) override;

    // Shown and not fading: the only state in which the panel can close.
    bool Interactive() const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    void ClosePanel();
    void OnSubmit();
    void KeepTyping();
    std::function<void()> callback;
    bool closing_ = false;
};

namespace NickPanel {
// The platform sign-in's user name, proposed to a logged-in player without a nick;
// the sign-in facade sets it.
inline std::function<std::string()> platformUserName;

void RegisterTemplate();
// Opens the nick panel under `parent`; `continuation` runs when it closes (first,
// before it fades out). Without a close button only the back action closes it
// before a nick is taken.
NickController* ShowNickPanel(Node& parent, bool withClose, std::function<void()> continuation);
}  // namespace NickPanel

}  // namespace velmora
