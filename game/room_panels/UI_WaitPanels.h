#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/game_room/GameRoomInterfaces.h"

namespace velmora {

class Canvas;
class CanvasGroup;
class Text;

// Fills the bottom panel while an online opponent moves.
class UI_WaitForMovePanel : public Behaviour, public IBottomPanel {
  public:
    static constexpr std::string_view kNodeName = "WaitForMovePanel";
    static constexpr float kFadeSeconds = 0.4f;

    static UI_WaitForMovePanel* Build(Node& parent);

    Canvas* canvas = nullptr;
    CanvasGroup* canvasGroup = nullptr;

    bool IsVisible() const override { return isVisible_; }
    void Show() override;
    void Hide() override;
    bool IsFading() const { return fade_.IsActive(); }

  protected:
    void Awake() override;

  private:
    TweenHandle fade_;
    bool isVisible_ = false;
};

// Hot seat: names the player who takes the device next and waits for "ready".
class UI_WaitToStartPanel : public Behaviour, public IBottomPanel {
  public:
    static constexpr std::string_view kNodeName = "WaitToStartPanel";
    static constexpr float kFadeSeconds = 0.4f;

    static UI_WaitToStartPanel* Build(Node& parent);

    std::function<void()> onReadyPressed;
    CanvasGroup* canvasGroup = nullptr;
    Canvas* canvas = nullptr;
    Text* playerIDText = nullptr;  // "PlayerIDText"

    void Setup(int playerTurn, std::function<void()> onStartGame);
    bool IsVisible() const override { return isVisible_; }
    void Show() override;
    void Hide() override;
    void OnReadyPressed();

  protected:
    void Awake() override;
    void OnDestroy() override { readyClick_.Reset(); }

  private:
    TweenHandle fade_;
    Subscription readyClick_;
    bool isVisible_ = false;
};

}  // namespace velmora
