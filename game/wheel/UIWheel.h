#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/common/GameType.h"
#include "game/wheel/WheelPhysics.h"
#include "game/wheel/WheelPiece.h"

namespace velmora {

class CanvasGroup;
class Canvas;
class UIWheelPiece;
class UIWheelPointer;

// A sound for the fields it lists.
struct WheelAudio {
    std::vector<WheelPieceType> pieces;
    AudioClip sound;
};

// The wheel overlay of the game room: the local player drags and flicks it, it runs
// down, and the field under the pointer is handed out through OnPieceSelected.
//
// Turn engine's use, once per level: InitializeWheel(gameType, levelType) and
// HideOnStart(); per human spin: subscribe to OnPieceSelected, Show(), and Hide()
// from the handler. `wheelPieces` is the field list the computer opponents draw from.
class UIWheel : public Behaviour {
  public:
    static constexpr std::string_view kTemplate = "UI_Wheel";

    // Tuning (authored values of the room's wheel).
    float rotationSpeedDecc = 0.98f;
    float minRotationSpeed = 30;
    float initialMaxRotationSpeed = 720;
    float pressTimeMultipler = 10;
    float hideOffset = -1200;
    float animationTime = 0.6f;

    // Raised once per completed spin with the chosen field.
    Event<const WheelPiece&> OnPieceSelected;

    std::vector<WheelPiece> wheelPieces;
    std::vector<WheelAudio> audioSources;

    // The wheel of the current scene; one made from "UI_Wheel" under the scene root
    // when there is none. Null only without a world.
    static UIWheel* GetWheel();
    // Registers the "UI_Wheel" template (and the field templates it uses).
    static void RegisterTemplates();

    void InitializeWheel(GameType gameType, LevelType levelType);
    void InitializeWheel(int typeId);
    const std::vector<WheelPiece>& GetPieces() const { return wheelPieces; }

    void Show();
    void Hide();
    void HideOnStart();
    void SetAnimationProgress(float value);

    bool IsInputEnable() const { return visible && !isRotationAnimationPlaying && !afterAnimation; }

    // State, readable for the room and for tests.
    bool isPressed = false;
    bool visible = false;
    bool afterAnimation = false;
    float pressTime = 0;
    float currentAngle = 0;
    float initialAngle = 0;
    float holdingAngle = 0;
    bool isAngleIncreasing = false;
    float lastFrameAnglePosition = 0;
    float rotationSpeed = 0;
    bool isRotationAnimationPlaying = false;
    float maxRotationSpeed = 720;
    Vec2 pressPosition;

    const std::vector<UIWheelPiece*>& UiWheelPieces() const { return uiWheelPieces_; }
    UIWheelPiece* SelectedWheelPiece() const { return selectedWheelPiece_.Get(); }
    UIWheelPointer* Pointer() const { return pointer_; }
    // Whether the overlay is drawn.
    bool IsDrawn() const;

    // The parts, found by name when the wheel wakes: "Background" (its opacity is
    // animated), "WheelBody" (moved in and out), "WheelBody/Content" (turns, holds
    // the fields) and "WheelBody/Pointer".
    void DefineConnections();

  protected:
    void Awake() override;
    void Update() override;

  private:
    void OnPress(Vec2 touch);
    void OnDrag(Vec2 touch);
    void OnRelease(Vec2 touch);
    void SelectPiece();
    void SetDrawn(bool drawn);
    void SetCatchesTouches(bool catches);
    void ShowCue(bool shown);
    // Set once the player has spun the wheel: the "drag or flick" cue is not needed.
    static constexpr std::string_view kCueSeenKey = "wheel_cue_seen";
    Vec2 WheelCentre() const;
    WheelSpinTuning SpinTuning() const;

    Canvas* canvas_ = nullptr;
    CanvasGroup* background_ = nullptr;
    Node* body_ = nullptr;
    Node* content_ = nullptr;
    UIWheelPointer* pointer_ = nullptr;
    std::vector<UIWheelPiece*> uiWheelPieces_;
    WeakRef<UIWheelPiece> selectedWheelPiece_;
    TweenHandle animation_;
    bool touchWasDown_ = false;
};

}  // namespace velmora
