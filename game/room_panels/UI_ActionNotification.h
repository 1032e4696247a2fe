#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Routine.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/game_room/ActionNotifications.h"

namespace velmora {

class CanvasGroup;
class Image;
class Text;

// One part of a move card. Each is filled from the card's record and fades in on its
// turn in the card's sequence.
class INotificationStage : public Behaviour {
  public:
    static constexpr float kFadeSeconds = 0.45f;

    CanvasGroup* canvasGroup = nullptr;

    virtual void Setup(const ActionNotifications::IActionData& data) = 0;
    virtual void FadeIn();

  protected:
    void Awake() override;
    TweenHandle fade_;
};

// Who moved.
class UI_AvatarNotification : public INotificationStage {
  public:
    Image* avatarImage = nullptr;  // "Avatar"
    void Setup(const ActionNotifications::IActionData& data) override;
};

// The letter named and how often it occurs, or a cross for a miss.
class UI_LetterNotification : public INotificationStage {
  public:
    static constexpr float kAmountRise = 10;
    static constexpr float kAmountStart = -20;

    Text* letterText = nullptr;                 // "LetterText"
    Text* lettersAmountText = nullptr;          // "Amount/AmountText"
    Image* incorrectLetterImage = nullptr;      // "Incorrect"
    CanvasGroup* lettersAmountGroup = nullptr;  // "Amount"
    bool playAudio = true;
    AudioClip wrongLetterAudio{"Sounds/wrong_letter"};
    Sequence fadeInSequence;

    void Setup(const ActionNotifications::IActionData& data) override;
    void FadeIn() override;
    bool IsMiss() const { return miss_; }

  protected:
    void OnDestroy() override { fadeInSequence.Stop(); }

  private:
    bool miss_ = false;
};

// The field the spin drew.
class UI_WheelPieceNotification : public INotificationStage {
  public:
    Node* holder = nullptr;  // "Holder"
    void Setup(const ActionNotifications::IActionData& data) override;
};

class UI_PassNotification : public INotificationStage {
  public:
    void Setup(const ActionNotifications::IActionData&) override {}
};

// A solving attempt; a wrong one adds the incorrect icon.
class UI_SolveNotification : public INotificationStage {
  public:
    Image* incorrectIcon = nullptr;  // "IncorrectIcon"
    Sequence sequence;
    void Setup(const ActionNotifications::IActionData& data) override;
    void FadeIn() override;

  protected:
    void OnDestroy() override { sequence.Stop(); }

  private:
    bool correct_ = true;
};

// One move card: its stages fade in one after another, the card stays about two
// seconds from its start and then fades out and goes.
class UI_ActionNotification : public Behaviour {
  public:
    static constexpr float kFadeOutSeconds = 0.3f;

    float delayBetween = 0.2f;
    float visibleTime = 2.f;
    std::shared_ptr<const ActionNotifications::IActionData> actionData;
    CanvasGroup* canvasGroup = nullptr;
    std::vector<INotificationStage*> stages;

    void SetupNotification(std::shared_ptr<const ActionNotifications::IActionData> data);

  protected:
    void Awake() override;
    void Start() override { Begin(); }

  private:
    void Begin();
    Routine PlaySequence();
    bool started_ = false;
};

// Shows a card for each move record, made from the template of the record's kind.
// Cards are not queued: a new one appears beside any still on screen.
class UI_ActionNotificationsController : public Behaviour {
  public:
    static constexpr std::string_view kNodeName = "Notifications";

    static UI_ActionNotificationsController* Build(Node& parent);
    // The five card templates, unless registered already.
    static void RegisterTemplates();

    // Card template per record kind (what the room's interface factory hands out).
    std::map<ActionNotifications::ActionType, std::string> _interfaceFactory;

    UI_ActionNotificationsController();
    // The card made, or null for a record without a template.
    UI_ActionNotification* ShowNotification(
        std::shared_ptr<const ActionNotifications::IActionData> data);
};

}  // namespace velmora
