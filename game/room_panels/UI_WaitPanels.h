#pragma once

#include <functional>
#include <string_view>

#include "engine/scene/Node.h"
#include "game/game_room/GameRoomInterfaces.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class Text;

// Fills the bottom panel while an online opponent moves.
class UI_WaitForMovePanel : public FadingPanel, public IBottomPanel {
  public:
    static constexpr std::string_view kNodeName = "WaitForMovePanel";
    static constexpr float kFadeSeconds = 0.4f;

    static UI_WaitForMovePanel* Build(Node& parent);

    bool IsVisible() const override { return FadeShown(); }
    void Show() override { FadeShow(); }
    void Hide() override { FadeHide(); }

  protected:
    void Awake() override;
};

// Hot seat: names the player who takes the device next and waits for "ready".
class UI_WaitToStartPanel : public FadingPanel, public IBottomPanel {
  public:
    static constexpr std::string_view kNodeName = "WaitToStartPanel";
    static constexpr float kFadeSeconds = 0.4f;

    static UI_WaitToStartPanel* Build(Node& parent);

    std::function<void()> onReadyPressed;
    Text* playerIDText = nullptr;  // "PlayerIDText"

    void Setup(int playerTurn, std::function<void()> onStartGame);
    bool IsVisible() const override { return FadeShown(); }
    void Show() override { FadeShow(); }
    void Hide() override { FadeHide(); }
    void OnReadyPressed();

  protected:
    void Awake() override;
};

}  // namespace velmora
