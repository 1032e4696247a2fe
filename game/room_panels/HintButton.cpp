/*
 * Runs the floating hint button and the small view of the hint stock. Activate makes the button
 * usable, a position method then slides and fades it in, and Hide fades it out. The glow runs
 * apart from those tweens: pointer events and a repeating reminder set mode_, and FixedUpdate
 * moves the brightness step by step. The stock view follows the Wallet through its hint event.
 */
#include "game/room_panels/HintButton.h"

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/KeyboardKey.h"
#include "game/player_state/Wallet.h"

namespace velmora {

HintButton* HintButton::Build(Node& parent) {
    Node* n = parent.AddChild(std::string(kNodeName));
    // Above the top edge of the panel, so it rides along when the panel grows.
    n->rect().SetPlaced({0.5f, 1}, {-110, 20}, {96, 96});
    n->rect().pivot = {0.5f, 0};
    auto* group = n->AddComponent<CanvasGroup>();
    group->alpha = 0;
    // Fully transparent, this image is the touch area of the button, since the picture and the
    // glow both opt out of raycasts.
    auto* hit = n->AddComponent<Image>();
    hit->color = Color{1, 1, 1, 0};
    Node* image = n->AddChild("HintImage");
    image->rect().SetStretch();
    auto* picture = image->AddComponent<Image>();
    picture->picture = "Panel/hint_button";
    picture->raycastTarget = false;
    Node* light = n->AddChild("HintLight");
    light->rect().SetStretch();
    auto* glow = light->AddComponent<Image>();
    glow->picture = "Panel/hint_light";
    glow->color = Color{1, 1, 1, 0};
    glow->raycastTarget = false;
    glow->ambient = true;  // the reminder pulse may be shown at a lower rate
    auto* button = n->AddComponent<HintButton>();
    // Keeps the placed height, 20, as the base from which the positions for the different panels
    // are worked out.
    button->verticalPosition = n->rect().anchoredPosition.y;
    n->SetActive(false);
    return button;
}

void HintButton::Awake() {
    DefineConnections();
}

void HintButton::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    if (Node* c = node()->Find("HintLight"))
        hintLight = c->GetComponent<Image>();
    if (Node* c = node()->Find("HintImage"))
        hintImage = c->GetComponent<Image>();
    ConnectFade({kMoveSeconds, Ease::Linear, TouchGate::None, false});
}

bool HintButton::IsSwitchedOn() const {
    return node() && node()->activeSelf();
}

void HintButton::OnEnable() {
    RestartReminder(kFirstReminder);
}

void HintButton::OnDisable() {
    // Switched off: no glow, no reminder (the reminder's wait dies with the switch).
    mode_ = Glow::None;
    isPressed = false;
    SetGlow(0);
}

// Prepares the button but leaves its opacity alone: after Build the alpha is 0, and it is
// MoveToPositionX that fades it in. The connections are made here too, as the node starts switched
// off.
void HintButton::Activate() {
    DefineConnections();
    isActive = true;
    if (canvasGroup)
        canvasGroup->blocksRaycasts = true;
    if (node())
        node()->SetActive(true);
}

void HintButton::Hide() {
    if (!isActive)
        return;
    isActive = false;
    // Dropping the press means that lifting the finger later asks for no hint.
    isPressed = false;
    if (!canvasGroup)
        return;
    // Switched off before the fade, so the button takes no touches while it is still partly
    // visible.
    canvasGroup->blocksRaycasts = false;
    FadeTo(0, kHideSeconds);
}

void HintButton::MoveToPositionX(float x, float y) {
    if (!canvasGroup || !node())
        return;
    // AcceptsTouch refuses while this is false, so a press during the slide is ignored, and one
    // already held when the slide starts asks for no hint if released before the end.
    canvasGroup->interactable = false;
    FadeTo(1, kMoveSeconds);
    move_.Stop();
    move_ = Tweens::Move(node(), {x, y}, kMoveSeconds)
                .SetEase(Ease::OutCubic)
                .BindTo(this)
                .OnComplete([this] { canvasGroup->interactable = true; });
}

void HintButton::OnDefaultPosition() {
    if (isActive)
        MoveToPositionX(leftPosition, verticalPosition);
}

void HintButton::OnSolvingPosition() {
    if (isActive)
        MoveToPositionX(centerPosition, verticalPosition);
}

void HintButton::OnVowelPosition() {
    // 10 below the base height, so 20 becomes 10.
    if (isActive)
        MoveToPositionX(centerPosition, verticalPosition - 10);
}

void HintButton::OnConsonantPosition() {
    // A fixed height that does not follow verticalPosition.
    if (isActive)
        MoveToPositionX(centerPosition, 15);
}

bool HintButton::AcceptsTouch() const {
    return isActive && canvasGroup && canvasGroup->interactable && canvasGroup->blocksRaycasts;
}

void HintButton::OnPointerDown(PointerEventData&) {
    if (!AcceptsTouch())
        return;
    isPressed = true;
    mode_ = Glow::None;  // the held glow stays fully lit
    SetGlow(1);
}

void HintButton::OnPointerUp(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    FadeOutGlow();
    if (!AcceptsTouch())
        return;  // hidden while held
    // Called through a copy, so the handler may replace onHintRequested while it runs without
    // destroying itself.
    if (auto handler = onHintRequested)
        handler();
    // The last hint used ends with the no-hints sound too.
    const bool none = !Wallet::InfinityHints() && Wallet::Hints() <= 0;
    // The balance was read after the handler ran: if that took it from 1 to 0, noHintsAudio plays.
    KeyboardKey::PlaySound(none ? noHintsAudio : pressAudio);
}

// Sliding off cancels the press. Coming back does not restore it, since isPressed is set only by a
// new pointer down.
void HintButton::OnPointerExit(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    FadeOutGlow();
}

void HintButton::SetGlow(double alpha) {
    // The exact brightness is kept here in double, so the steps in FixedUpdate do not build on the
    // rounded float given to the image.
    glow_ = alpha;
    ImageExtension::SetAlpha(hintLight, static_cast<float>(alpha));
}

void HintButton::FadeOutGlow() {
    mode_ = Glow::FadeOut;
    RestartReminder(kNextReminder);
}

void HintButton::RestartReminder(double wait) {
    // Cancelled first, so that at most one reminder is pending however often this is called.
    CancelInvoke(kReminderInvoke);
    if (!isActiveAndEnabled())
        return;
    Invoke(std::string(kReminderInvoke), wait, [this] {
        // A held or fading glow is not interrupted; the reminder waits another round. If a pulse
        // is already running, nothing is scheduled here, because its end does that.
        if (isPressed || mode_ == Glow::FadeOut) {
            RestartReminder(kNextReminder);
            return;
        }
        if (!IsPulsing()) {
            SetGlow(0);
            mode_ = Glow::PulseUp;
        }
    });
}

void HintButton::FixedUpdate() {
    const double step = Time::fixedDeltaTime();
    constexpr double kSnap = 1e-6;
    switch (mode_) {
        case Glow::None:
            return;
        case Glow::FadeOut:
            if (glow_ - 2 * step <= kSnap) {
                SetGlow(0);
                mode_ = Glow::None;
            } else {
                SetGlow(glow_ - 2 * step);
            }
            return;
        case Glow::PulseUp:
            // The last step is cut to exactly 1: at 0.08 a step the glow stands at 0.96 after 12,
            // and the 13th ends the rise.
            if (glow_ + 4 * step >= 1 - kSnap) {
                SetGlow(1);
                mode_ = Glow::PulseDown;
            } else {
                SetGlow(glow_ + 4 * step);
            }
            return;
        case Glow::PulseDown:
            if (glow_ - 4 * step <= kSnap) {
                SetGlow(0);
                mode_ = Glow::None;
                // The next wait starts once the pulse has gone dark, so pulses do not overlap.
                RestartReminder(kNextReminder);
            } else {
                SetGlow(glow_ - 4 * step);
            }
            return;
    }
}

// ---------------------------------------------------------------------------------

UI_HintsView* UI_HintsView::Build(Node& parent) {
    Node* n = parent.AddChild("HintsView");
    n->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {120, 50});
    Node* t = n->AddChild("Text");
    t->rect().SetStretch();
    auto* label = t->AddComponent<Text>();
    label->bestFit = true;
    label->fontSize = 28;
    label->bold = true;
    label->alignment = TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    // Lies over the same area as the text; Refresh lets one of the two show at a time.
    Node* inf = n->AddChild("InfinityImage");
    inf->rect().SetStretch();
    auto* image = inf->AddComponent<Image>();
    image->picture = "Panel/infinity";
    image->raycastTarget = false;
    return n->AddComponent<UI_HintsView>();
}

void UI_HintsView::Awake() {
    if (Node* c = node()->Find("Text"))
        text = c->GetComponent<Text>();
    if (Node* c = node()->Find("InfinityImage"))
        infinityImage = c->GetComponent<Image>();
}

void UI_HintsView::OnEnable() {
    // The amount sent is ignored, as the unlimited flag matters too and arrives through the same
    // event. The direct Refresh below catches changes made while the view was off.
    changed_ = Wallet::OnHintsAmountChanged.Subscribe([this](std::int32_t) { Refresh(); });
    Refresh();
}

void UI_HintsView::Refresh() {
    const bool unlimited = Wallet::InfinityHints();
    if (infinityImage)
        infinityImage->node()->SetActive(unlimited);
    // The label is emptied rather than switched off, so it needs no separate step to come back.
    if (text)
        text->text = unlimited ? std::string() : std::to_string(Wallet::Hints());
}

}  // namespace velmora
