#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/game_room/GameRoomInterfaces.h"

namespace velmora {

class Image;
class Text;

// The turn timer at the left of the bottom panel. It counts down in game time while
// counting and calls its time-out once when the time is up.
class UI_Timer : public Behaviour {
  public:
    static constexpr std::string_view kNodeName = "Timer";
    static constexpr float HIDE_OFFSET = -220;
    static constexpr float kSlideSeconds = 0.45f;

    static UI_Timer* Build(Node& parent);

    Text* secondsText = nullptr;  // "SecondsText"
    std::array<std::string, 2> sizesSprites{"Panel/timer_small", "Panel/timer_large"};
    float seconds = 0;
    bool isCounting = false;
    std::function<void()> onTimesOut;
    TimerSize size = TimerSize::Small;
    Image* timeImage = nullptr;  // "TimeImage"
    std::function<std::string(int)> formatFunction;

    void SetupTimer(float seconds, TimerSize timerSize, std::function<void()> onTimesOut);
    void Show();
    void Hide();
    void Pause() { isCounting = false; }
    void Resume() { isCounting = true; }
    // What the text shows for a time left: the whole seconds rounded up.
    std::string Format(double secondsLeft) const;

  protected:
    void Awake() override;
    void Update() override;

  private:
    void Refresh();

    double left_ = 0;  // `seconds` kept in double so whole frames add up exactly
    TweenHandle slide_;
};

}  // namespace velmora
