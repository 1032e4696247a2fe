/*
 * Builds the wheel overlay and carries one spin from the player's drag to the chosen field. Show
 * clears what the last spin left and tweens the overlay in; a press counts only once that tween is
 * complete. Update then feeds the gesture to OnPress, OnDrag and OnRelease, steps the spin a flick
 * has started and calls SelectPiece when it has run down. Drag and spin both write currentAngle,
 * which Update copies to the content node. InitializeWheel has to fill the fields first: a spin
 * without them ends with no event.
 */
#include "game/wheel/UIWheel.h"

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/io/Settings.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LanguageController.h"
#include "game/wheel/UIWheelPiece.h"
#include "game/wheel/UIWheelPointer.h"
#include "game/wheel/WheelManager.h"

namespace velmora {
namespace {

constexpr float kShowDelay = 0.1f;
constexpr float kHideDelay = 0.5f;
// A release closer than this to where the gesture started is a tap, not a flick.
constexpr float kMinFlickDistance = 10.f;
// Draws over the board and the bottom panel.
constexpr int kWheelSortingOrder = 20;

// Takes no raycasts itself: the wheel reads the pointer in Update, and holding back touches is
// left to the background.
Image* AddPicture(Node& parent, std::string name, std::string picture, Vec2 size) {
    Node* n = parent.AddChild(std::move(name));
    n->rect().sizeDelta = size;
    auto* image = n->AddComponent<Image>();
    image->picture = std::move(picture);
    image->raycastTarget = false;
    return image;
}

Node* BuildWheel(Node& parent) {
    Node* root = parent.AddChild(std::string(UIWheel::kTemplate));
    root->rect().SetStretch();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kWheelSortingOrder;
    root->AddComponent<GraphicRaycaster>();

    Node* background = root->AddChild("Background");
    background->rect().SetStretch();
    auto* shade = background->AddComponent<Image>();
    shade->color = {0.08f, 0.04f, 0.18f, 0.72f};
    background->AddComponent<CanvasGroup>();

    Node* body = root->AddChild("WheelBody");
    body->rect().SetPlaced({0.5f, 0.5f}, {0, 120}, {680, 680});
    AddPicture(*body, "Rim", "Wheel/rim", {700, 700});
    Node* content = body->AddChild("Content");
    content->rect().SetStretch();
    AddPicture(*body, "Hub", "Wheel/hub", {120, 120});
    Image* pointer = AddPicture(*body, "Pointer", "Wheel/pointer", {64, 110});
    pointer->node()->rect().anchorMin = pointer->node()->rect().anchorMax = {0.5f, 1};
    // Hinged near its top so it flaps like a flag on the pins.
    pointer->node()->rect().pivot = {0.5f, 0.8f};
    // Places the hinge 10 above the body's top edge, 340 + 10 = 350 from its centre, which is half
    // the rim's 700. Of the pointer's 110, 0.8 × 110 = 88 hang below the hinge.
    pointer->node()->rect().anchoredPosition = {0, 10};
    pointer->node()->AddComponent<UIWheelPointer>();

    // A newcomer's cue under the wheel: how it is turned (a tap does nothing).
    Node* cue = root->AddChild("Cue");
    cue->rect().SetPlaced({0.5f, 0.5f}, {0, -400}, {620, 60});
    auto* cueText = cue->AddComponent<Text>();
    cueText->fontSize = 34;
    cueText->minFontSize = 22;
    cueText->bold = true;
    cueText->bestFit = true;
    cueText->alignment = TextAnchor::MiddleCenter;
    cueText->color = Color::FromHex("#ffd24a");
    cueText->raycastTarget = false;
    cue->SetActive(false);

    // Added after the nodes that DefineConnections looks up by name, so those names and the paths
    // there must change together.
    auto* wheel = root->AddComponent<UIWheel>();
    using T = WheelPieceType;
    // SelectPiece plays the first entry that lists the chosen field's type; a type listed nowhere
    // makes no sound.
    wheel->audioSources = {
        {{T::Cash100, T::Cash250, T::Cash500, T::Cash1000, T::Cash1500, T::Cash2000, T::Cash2500,
          T::Cash3000, T::Cash4000, T::Cash5000, T::Cash7000, T::Cash500_Fat},
         {"Sounds/wheel_cash"}},
        {{T::Hint}, {"Sounds/wheel_hint"}},
        {{T::Lose500, T::Lose1000, T::Lose50Percent, T::LoseTurn, T::LoseTurn_Thin},
         {"Sounds/wheel_lose"}},
        {{T::Bankrupt, T::Bankrupt_Thin}, {"Sounds/wheel_bankrupt"}},
    };
    return root;
}

}  // namespace

void UIWheel::RegisterTemplates() {
    RegisterWheelPieceTemplates();
    Templates::Register(std::string(kTemplate), BuildWheel);
}

UIWheel* UIWheel::GetWheel() {
    World* world = World::Current();
    if (!world)
        return nullptr;
    if (auto* wheel = world->FindComponent<UIWheel>())
        return wheel;
    // Registered on demand, so a caller needs no setup before asking for the wheel.
    if (!Templates::Has(kTemplate))
        RegisterTemplates();
    Node* n = Templates::Create(kTemplate, world->sceneRoot());
    return n ? n->GetComponent<UIWheel>() : nullptr;
}

// A part that isn't found stays null and the wheel works on without it, which is why each use of
// these pointers checks first.
void UIWheel::DefineConnections() {
    canvas_ = node()->GetComponent<Canvas>();
    if (Node* n = node()->Find("Background"))
        background_ = n->GetComponent<CanvasGroup>();
    body_ = node()->Find("WheelBody");
    content_ = node()->Find("WheelBody/Content");
    if (Node* n = node()->Find("WheelBody/Pointer"))
        pointer_ = n->GetComponent<UIWheelPointer>();
}

void UIWheel::Awake() {
    // Covers a wheel made without RegisterTemplates: InitializeWheel creates its fields from this
    // template.
    if (!Templates::Has(UIWheelPiece::kTemplate))
        RegisterWheelPieceTemplates();
    DefineConnections();
    // Moves the wheel out and fades its shade but leaves the canvas on; HideOnStart turns that off
    // as well.
    SetAnimationProgress(0);
}

// Passed by position, so the order here matters. Read again at every flick, so a changed value
// applies from the next one.
WheelSpinTuning UIWheel::SpinTuning() const {
    return {rotationSpeedDecc, minRotationSpeed, initialMaxRotationSpeed, pressTimeMultipler};
}

void UIWheel::InitializeWheel(GameType gameType, LevelType levelType) {
    InitializeWheel(WheelLoader::WheelTypeId(gameType, levelType));
}

// Replaces the whole set of fields: the old views and the remembered selection go before the new
// list is loaded. The list is loaded ahead of the content check, so wheelPieces is filled even
// when there is no node to draw the fields in.
void UIWheel::InitializeWheel(int typeId) {
    for (UIWheelPiece* view : uiWheelPieces_)
        Destroy(view->node());
    uiWheelPieces_.clear();
    selectedWheelPiece_.Reset();
    wheelPieces = WheelManager::Find().LoadWheel(typeId);
    if (!content_)
        return;
    float r = 0;
    for (const WheelPiece& piece : wheelPieces) {
        // Half the angle before and half after makes r the middle of the field: fields of 20 and
        // 40 degrees are centred at 10 and 40. A field whose view can't be made still takes up its
        // angle, so the others keep their places.
        r += piece.angle / 2;
        if (UIWheelPiece* view = WheelPiecesFactory::Default().CreatePiece(piece, content_, r))
            uiWheelPieces_.push_back(view);
        r += piece.angle / 2;
    }
}

void UIWheel::SetAnimationProgress(float value) {
    // The curve overshoots; an opacity outside 0..1 means nothing.
    if (background_)
        background_->alpha = std::clamp(value, 0.f, 1.f);
    // Runs from hideOffset at 0 to 0 at 1: with -1200, a value of 0.25 puts the body at -900. The
    // clamp keeps the overshoot out of the movement too.
    if (body_)
        body_->rect().anchoredPosition.y =
            hideOffset + std::clamp(value, 0.f, 1.f) * (0 - hideOffset);
}

// Switches the canvas only; the node stays active.
void UIWheel::SetDrawn(bool drawn) {
    if (canvas_)
        canvas_->SetEnabled(drawn);
}

void UIWheel::ShowCue(bool shown) {
    Node* cue = node()->Find("Cue");
    if (!cue)
        return;
    // Looked up at each showing, so a language changed in between is picked up.
    if (shown)
        if (auto* text = cue->GetComponent<Text>())
            text->text =
                LanguageController::Instance().GetStringWithNewLinesAndSpaces("gameroom_wheel_cue");
    cue->SetActive(shown);
}

void UIWheel::SetCatchesTouches(bool catches) {
    if (background_)
        background_->blocksRaycasts = catches;
}

bool UIWheel::IsDrawn() const {
    return canvas_ && canvas_->enabled();
}

void UIWheel::Show() {
    // SelectPiece leaves afterAnimation set, and while it is set no press is taken; without this
    // reset the wheel could be spun only once.
    isRotationAnimationPlaying = false;
    afterAnimation = false;
    for (UIWheelPiece* view : uiWheelPieces_)
        view->ResetState();
    SetDrawn(true);
    SetCatchesTouches(true);
    ShowCue(Settings::GetInt(kCueSeenKey) == 0);
    // A Hide still under way would otherwise finish during the new tween and turn the canvas off.
    animation_.Stop();
    // `visible` waits for the end of the tween, so with the default time the wheel ignores presses
    // for 0.1 + 0.6 = 0.7 seconds.
    animation_ =
        Tweens::Value(this, 0.f, 1.f, animationTime, [this](float v) { SetAnimationProgress(v); })
            .SetDelay(kShowDelay)
            .SetEase(Ease::OutBack)
            .OnComplete([this] { visible = true; });
}

void UIWheel::Hide() {
    isRotationAnimationPlaying = false;
    // The keyboard that follows slides in while the wheel is still fading away: its
    // shade must not swallow the player's first key.
    SetCatchesTouches(false);
    ShowCue(false);
    // A Show still under way would otherwise set `visible` again after this call has cleared it.
    animation_.Stop();
    animation_ =
        Tweens::Value(this, 1.f, 0.f, animationTime, [this](float v) { SetAnimationProgress(v); })
            .SetDelay(kHideDelay)
            .SetEase(Ease::OutBack)
            .OnComplete([this] { SetDrawn(false); });
    // Cleared at once, not on completion, so no press is taken during the delay and the fade.
    visible = false;
}

void UIWheel::HideOnStart() {
    // Stopped first, or a running tween would overwrite the progress set here.
    animation_.Stop();
    SetAnimationProgress(0);
    SetDrawn(false);
}

Vec2 UIWheel::WheelCentre() const {
    return content_ ? content_->WorldCenter() : node()->WorldCenter();
}

void UIWheel::Update() {
    EventSystem* events = EventSystem::Current();
    bool down = events && events->pointer().pressed;
    Vec2 touch = events ? events->pointer().position : Vec2{};
    // Press and release are the frames in which the state changes. touchWasDown_ is kept up even
    // while input is closed, so a finger already down when the wheel opens doesn't count as a new
    // press.
    bool newPress = down && !touchWasDown_;
    bool released = !down && touchWasDown_;
    touchWasDown_ = down;

    if (visible && !isRotationAnimationPlaying && !afterAnimation) {
        if (newPress) {
            isPressed = true;
            OnPress(touch);
        } else if (released && isPressed) {
            // Only a gesture the wheel saw begin can end in a flick; a finger that
            // went down while the wheel was still coming in is not one.
            isPressed = false;
            OnRelease(touch);
        }
    }

    // Comes after the gesture, so a flick takes its first step in the frame of its release. The
    // field is chosen in the very frame the spin ends.
    if (isRotationAnimationPlaying) {
        if (StepWheelSpin(currentAngle, rotationSpeed, rotationSpeedDecc, Time::deltaTime())) {
            isRotationAnimationPlaying = false;
            SelectPiece();
        }
    } else if (isPressed) {
        OnDrag(touch);
    }

    // Done every frame, at rest too, so a change of currentAngle above shows without delay.
    if (pointer_)
        pointer_->UpdateAngle(currentAngle, rotationSpeed);
    if (content_)
        content_->rect().rotationZ = currentAngle;
}

void UIWheel::OnPress(Vec2 touch) {
    pressTime = 0;
    pressPosition = touch;
    rotationSpeed = 0;
    initialAngle = currentAngle;
    // The finger's angle is kept beside the wheel's own, so OnDrag can turn the wheel by the
    // difference and it doesn't jump to the finger.
    holdingAngle = DragAngle(touch, WheelCentre());
    lastFrameAnglePosition = currentAngle;
    isAngleIncreasing = false;
}

void UIWheel::OnDrag(Vec2 touch) {
    pressTime += Time::deltaTime();
    // With the wheel at 30 and the finger at 100 on the press, a finger now at 90 gives 30 - (90 -
    // 100) = 40.
    currentAngle = initialAngle - (DragAngle(touch, WheelCentre()) - holdingAngle);
    // OnPress starts with isAngleIncreasing false, so a first move towards larger angles counts as
    // a turn as well and restarts the measurement. An unchanged angle never does.
    if ((lastFrameAnglePosition > currentAngle && isAngleIncreasing) ||
        (lastFrameAnglePosition < currentAngle && !isAngleIncreasing)) {
        // The finger turned back: the flick is measured from here.
        isAngleIncreasing = !isAngleIncreasing;
        pressPosition = touch;
        // Just above zero: if the finger lifts in the next frame, OnRelease runs without another
        // OnDrag and hands FlickSpeed exactly this time.
        pressTime = 0.0001f;
    }
    lastFrameAnglePosition = currentAngle;
}

void UIWheel::OnRelease(Vec2 touch) {
    // Only the sideways distance counts, measured from the press or the last turn: from x 100 to x
    // 160 gives -60. A shorter one leaves the wheel where it was dragged, ready for another press.
    float dx = pressPosition.x - touch.x;
    if (std::fabs(dx) < kMinFlickDistance)
        return;
    isRotationAnimationPlaying = true;
    if (Node* cue = node()->Find("Cue"); cue && cue->activeSelf()) {
        // The player has found out how: the cue is not shown again.
        ShowCue(false);
        Settings::SetInt(kCueSeenKey, 1);
        Settings::Flush();
    }
    float maxJitter = Random::Range(0.f, 100.f);
    // The same jitter goes to FlickSpeed below, so the stored maximum belongs to this spin: a
    // jitter of 40 makes 720 + 40 = 760.
    maxRotationSpeed = initialMaxRotationSpeed + maxJitter;
    float minJitter = Random::Range(0.f, 220.f);
    rotationSpeed = FlickSpeed(pressTime, dx, maxJitter, minJitter, SpinTuning());
    // Scaled only now, because FlickSpeed takes the unscaled time and gets the multiplier through
    // the tuning.
    pressTime *= pressTimeMultipler;
}

void UIWheel::SelectPiece() {
    // Closes the input until the next Show, even when there is no field to choose.
    afterAnimation = true;
    if (uiWheelPieces_.empty())
        return;
    // Judge the fields where the wheel stands now, not where it was drawn last frame.
    if (content_)
        content_->rect().rotationZ = currentAngle;
    float offset = PointerSelectionOffset(pointer_ ? pointer_->PointerAngle() : 0.f,
                                          pointer_ ? pointer_->tuning : WheelPointerTuning{});
    // Filled in the order of uiWheelPieces_, so the index chosen from them also finds the view.
    std::vector<float> rotations, angles;
    for (UIWheelPiece* view : uiWheelPieces_) {
        rotations.push_back(view->ScreenRotation());
        angles.push_back(view->Piece().angle);
    }
    int index = ChooseFieldIndex(rotations, angles, offset);
    // A negative index falls back to the first field, so a spin over a filled wheel always yields
    // one.
    UIWheelPiece* view = uiWheelPieces_[static_cast<std::size_t>(std::max(index, 0))];
    view->PlaySelected();
    selectedWheelPiece_.Reset(view);
    WheelPieceType type = view->Piece().Type();
    for (const WheelAudio& entry : audioSources) {
        if (std::find(entry.pieces.begin(), entry.pieces.end(), type) != entry.pieces.end()) {
            PlayWheelSound(entry.sound);
            break;
        }
    }
    // A copy: a handler may re-initialise the wheel and free the view.
    WheelPiece chosen = view->Piece();
    // Raised last: a handler that calls Hide or InitializeWheel finds the highlight, the sound and
    // the selection already settled.
    OnPieceSelected.Invoke(chosen);
}

}  // namespace velmora
