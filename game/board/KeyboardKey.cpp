/*
 * Builds the node trees of keyboard keys and of the OK and cancel buttons, and offers the
 * placement, sound and tween helpers that go with them. The builders create only nodes and
 * components; a key's letter, the click handlers and the KeyboardOkButton behaviour are left to
 * the caller. That behaviour finds its children by the names BuildOkButton gives them, so the two
 * must change together. Its interactable flag is the gate: FadeIn opens it, a press is taken only
 * while it is open, and FadeOut closes it.
 */
#include "game/board/KeyboardKey.h"

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/SentencePanelController.h"

namespace velmora::KeyboardKey {

std::vector<std::vector<std::string>> RowsFor(KeyboardKind kind, std::string_view displayName,
                                              const std::vector<std::string>& letters) {
    return LayOutRows(letters, KeyboardRows(kind, displayName));
}

// Rows stretch across the keyboard's width, hang from its top edge and count from 1. With top at 0
// the row centres lie at -41, -123 and -205, one kRowPitch apart.
void BuildRowContainers(Node& keyboard, int count, float top) {
    for (int r = 1; r <= count; ++r) {
        Node* row = keyboard.AddChild("Row_" + std::to_string(r));
        row->rect().anchorMin = {0, 1};
        row->rect().anchorMax = {1, 1};
        row->rect().pivot = {0.5f, 0.5f};
        row->rect().sizeDelta = {0, kKeyHeight};
        row->rect().anchoredPosition = {0, top - (r - 0.5f) * kRowPitch};
    }
}

// Columns count from 0 and x is measured from the row's centre. In a row of 10, column 0 gets (0 -
// 4.5) * 78 = -351 and column 9 gets 351; a row of 3 gets -78, 0 and 78.
void PlaceKey(Node& key, int column, int rowLength) {
    const float x = (column - (rowLength - 1) * 0.5f) * kKeyPitch;
    key.rect().SetPlaced({0.5f, 0.5f}, {x, 0}, {kKeyWidth, kKeyHeight});
}

// World, host and source are looked up on each call, so no pointer to them outlives it.
void PlaySound(const AudioClip& clip) {
    if (clip.empty())
        return;
    World* world = World::Current();
    Node* host = world ? world->Find("AudioController") : nullptr;
    if (!host)
        return;
    if (auto* source = host->GetComponentInChildren<AudioSource>(true))
        source->PlayOneShot(clip);
}

SentencePanelController* FindBoard() {
    World* world = World::Current();
    return world ? world->FindComponent<SentencePanelController>() : nullptr;
}

TweenHandle Slide(Node* keyboard, float from, float to, std::function<void(float)> step) {
    return Tweens::Value(keyboard, from, to, kSlideSeconds, std::move(step))
        .SetEase(Ease::OutCubic);
}

// A null graphic gives an empty handle. The id is set only when one is given, so unnamed fades do
// not all share an empty id.
TweenHandle FadeGraphic(Graphic* graphic, float to, float seconds, std::string id) {
    if (!graphic)
        return {};
    auto tween = Tweens::Fade(graphic, to, seconds).SetEase(Ease::Linear);
    if (!id.empty())
        tween.SetId(std::move(id));
    return tween;
}

namespace {

Image* AddImage(Node& n, const char* picture, Color color, bool catches) {
    auto* image = n.AddComponent<Image>();
    image->picture = picture;
    image->color = color;
    image->raycastTarget = catches;
    return image;
}

}  // namespace

// The overlays start at alpha 0 and the letter has no string yet, so a new key looks plain until
// its owner fills it in. The letter is added after the overlays to lie above them.
Node* BuildLetterKey(Node& parent, std::string_view name, bool withHighlight) {
    Node* key = parent.AddChild(std::string(name));
    key->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {kKeyWidth, kKeyHeight});
    // The background catches the touches of the whole key.
    AddImage(*key, "Keyboard/key", Color::White(), true);
    if (withHighlight) {
        Node* highlight = key->AddChild("Highlight");
        highlight->rect().SetStretch();
        AddImage(*highlight, "Keyboard/key_highlight", Color{1, 1, 1, 0}, false);
    }
    Node* locked = key->AddChild("Locked");
    locked->rect().SetStretch();
    AddImage(*locked, "Keyboard/key_locked", Color{1, 1, 1, 0}, false);
    Node* letter = key->AddChild("Letter");
    letter->rect().SetStretch();
    auto* text = letter->AddComponent<Text>();
    text->bestFit = true;
    text->fontSize = 38;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = Color::FromHex("#3a2357");
    text->raycastTarget = false;
    key->AddComponent<AudioSource>();
    return key;
}

}  // namespace velmora::KeyboardKey

namespace velmora {

void KeyboardOkButton::Awake() {
    DefineConnections();
}

// The click handler captures this, so its subscription must end with the component.
void KeyboardOkButton::OnDestroy() {
    click_.Reset();
}

// The flag is set only once there is a node, so a call that came too early can be repeated. After
// that, further calls do nothing and the click is not subscribed twice.
void KeyboardOkButton::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    if (Node* image = node()->Find("OkButtonImage"))
        buttonImage = image->GetComponent<Image>();
    if (Node* text = node()->Find("OkButtonText"))
        buttonText = text->GetComponent<Text>();
    buttonComponent = node()->GetComponent<Button>();
    if (buttonComponent)
        click_ = buttonComponent->onClick.Subscribe([this] { OnClick(); });
}

// Without a handler a press counts as taken. A handler that answers false leaves the button lit
// and open to another press.
void KeyboardOkButton::OnClick() {
    if (!IsInteractable())
        return;
    // A copy: the handler may hand the keyboard a new one.
    auto pressed = onPressed;
    if (!pressed || pressed())
        FadeOut();
}

bool KeyboardOkButton::IsInteractable() const {
    return buttonComponent && buttonComponent->interactable;
}

void KeyboardOkButton::SetInteractable(bool state) {
    if (buttonComponent)
        buttonComponent->interactable = state;
}

// Image alpha runs from 0.45 at v = 0 to 1 at v = 1, with 0.725 halfway, so an inactive button is
// dimmed but still visible.
void KeyboardOkButton::FadeStep(float v) {
    value_ = v;
    if (buttonImage)
        ImageExtension::SetAlpha(*buttonImage, 0.45f + 0.55f * v);
    if (buttonText)
        buttonText->color = Lerp(inactiveTextColor, activeTextColor, Clamp01(v));
}

// A button that is already active is left alone, so repeated calls do not restart the fade.
// Presses count from the start of the fade, not from its end.
void KeyboardOkButton::FadeIn() {
    if (IsInteractable())
        return;
    SetInteractable(true);
    fade_.Stop();
    fade_ = Tweens::Value(this, 0, 1, kFadeSeconds, [this](float v) { FadeStep(v); })
                .SetEase(Ease::Linear)
                .BindTo(this);
}

// The flag drops before the fade begins, so a second press during the 0.35 s is ignored. The
// running fade is stopped because both would write through FadeStep.
void KeyboardOkButton::FadeOut(bool immediately) {
    SetInteractable(false);
    fade_.Stop();
    if (immediately) {
        FadeStep(0);
        return;
    }
    fade_ = Tweens::Value(this, 1, 0, kFadeSeconds, [this](float v) { FadeStep(v); })
                .SetEase(Ease::Linear)
                .BindTo(this);
}

// The position is measured from the bottom centre of the parent. The transition is None because
// KeyboardOkButton drives the look through FadeStep.
Node* BuildOkButton(Node& parent, std::string_view name, Vec2 position) {
    Node* ok = parent.AddChild(std::string(name));
    ok->rect().SetPlaced({0.5f, 0}, position, {220, 70});
    auto* hit = ok->AddComponent<Image>();
    hit->color = Color{1, 1, 1, 0};  // the picture is the child; this catches the touch
    auto* button = ok->AddComponent<Button>();
    button->transition = Selectable::Transition::None;
    Node* image = ok->AddChild("OkButtonImage");
    image->rect().SetStretch();
    auto* picture = image->AddComponent<Image>();
    picture->picture = "Keyboard/ok_button";
    picture->raycastTarget = false;
    Node* text = ok->AddChild("OkButtonText");
    text->rect().SetStretch();
    auto* label = text->AddComponent<Text>();
    label->bestFit = true;
    label->text = "OK";
    label->fontSize = 34;
    label->bold = true;
    label->alignment = TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    return ok;
}

Node* BuildCancelButton(Node& parent, Vec2 position) {
    Node* cancel = parent.AddChild("CancelButton");
    cancel->rect().SetPlaced({0.5f, 0}, position, {220, 70});
    auto* image = cancel->AddComponent<Image>();
    image->picture = "Keyboard/cancel_button";
    cancel->AddComponent<Button>();
    Node* text = cancel->AddChild("Text");
    text->rect().SetStretch();
    auto* label = text->AddComponent<Text>();
    label->bestFit = true;
    label->text = "X";
    label->fontSize = 34;
    label->bold = true;
    label->alignment = TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    return cancel;
}

}  // namespace velmora
