#pragma once

#include <functional>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class Image;
class Text;

// The hint button floating above the bottom panel in the local player's turn. A
// press asks the turn engine to use a hint; its glow reminds the player of it now
// and then.
class HintButton : public FadingPanel,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerExitHandler {
  public:
    static constexpr std::string_view kNodeName = "HintButton";
    static constexpr float kMoveSeconds = 0.45f;
    static constexpr float kHideSeconds = 0.4f;
    static constexpr double kFirstReminder = 10;
    static constexpr double kNextReminder = 2;
    static constexpr std::string_view kReminderInvoke = "HintReminder";

    static HintButton* Build(Node& parent);

    Image* hintLight = nullptr;  // "HintLight"
    Image* hintImage = nullptr;  // "HintImage"
    bool isPressed = false;
    float centerPosition = 0;
    float leftPosition = -110;
    float verticalPosition = 0;
    bool isActive = false;
    // Where a press goes (the room's hint handler); nothing happens while unset.
    std::function<void()> onHintRequested;
    AudioClip pressAudio{"Sounds/hint"};
    AudioClip noHintsAudio{"Sounds/no_hints"};

    void Activate();
    void Hide();
    void MoveToPositionX(float x, float y);
    void OnDefaultPosition();
    void OnSolvingPosition();
    void OnVowelPosition();
    void OnConsonantPosition();

    // For tests and the look: the glow's opacity and whether it pulses now.
    float GlowAlpha() const { return static_cast<float>(glow_); }
    bool IsPulsing() const { return mode_ == Glow::PulseUp || mode_ == Glow::PulseDown; }
    bool IsSwitchedOn() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

  private:
    enum class Glow { None, FadeOut, PulseUp, PulseDown };
    void DefineConnections();
    void SetGlow(double alpha);
    void FadeOutGlow();
    void RestartReminder(double wait);
    bool AcceptsTouch() const;

    Glow mode_ = Glow::None;
    double glow_ = 0;
    TweenHandle move_;
    bool connected_ = false;
};

// The hint stock: the count, or the infinity sign with unlimited hints.
class UI_HintsView : public Behaviour {
  public:
    Text* text = nullptr;            // "Text"
    Image* infinityImage = nullptr;  // "InfinityImage"

    static UI_HintsView* Build(Node& parent);
    void Refresh();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override { changed_.Reset(); }

  private:
    Subscription changed_;
};

}  // namespace velmora
