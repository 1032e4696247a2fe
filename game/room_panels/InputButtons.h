#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/game_room/GameRoomInterfaces.h"

namespace velmora {

class Button;
class Canvas;
class CanvasGroup;
class GraphicRaycaster;
class Text;

// The four buttons of the local player's turn: buy a vowel, spin, solve, pass.
// Their presses go to the turn engine's button handlers.
class InputButtons : public Behaviour, public IBottomPanel {
  public:
    static constexpr std::string_view kNodeName = "InputButtons";
    static constexpr float kFadeSeconds = 0.45f;

    static InputButtons* Build(Node& parent);

    Button* _vowelButton = nullptr;     // "VowelButton"
    Button* _spinButton = nullptr;      // "SpinButton"
    Button* _solveButton = nullptr;     // "SolveButton"
    Button* _passButton = nullptr;      // "PassButton"
    Text* _noVowelsText = nullptr;      // "NoVowelsText"
    Text* _noConsonantsText = nullptr;  // "NoConsonantsText"
    Canvas* canvas = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    GraphicRaycaster* raycaster = nullptr;

    // Where the presses go; the running room's engine when unset.
    std::function<void()> onVowel, onSpin, onSolve, onPass;

    void SetUp(bool isVowelButtonVisible, bool isSpinButtonVisible, bool vowelsExists,
               bool consonantsExists);
    bool IsVisible() const override { return isVisible_; }
    void Show() override;
    void Hide() override;
    bool IsFading() const { return fade_.IsActive(); }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void DefineConnections();

    TweenHandle fade_;
    Subscription vowelClick_, spinClick_, solveClick_, passClick_;
    bool isVisible_ = false;
    bool connected_ = false;
};

}  // namespace velmora
