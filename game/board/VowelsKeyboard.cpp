/*
 * Runs the keyboard on which the player buys a vowel at a fixed price. Pressing a key lights its
 * gold frame, and releasing it on the key makes it the keyboard's one marked key and lights OK. OK
 * then clears the mark, starts the key's fade to its locked look and hands the vowel to the
 * selection handler. Sliding the pointer off before release takes the mark back. The keys are
 * built once, on first need, and the canvas is enabled only from Show() until the slide-out has
 * ended.
 */
#include "game/board/VowelsKeyboard.h"

#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/SentencePanelController.h"
#include "game/localization/LanguageController.h"
#include "game/localization/LettersArrays.h"

namespace velmora {

// ---------------------------------------------------------------------------------
// A key

void VowelPanel::DefineConnections() {
    // Both Awake and Setup come here, and the lookups run just once. A child that is not found
    // leaves its pointer null, which the later code checks for the texts and their group.
    if (connected_ || !node())
        return;
    connected_ = true;
    Node* n = node();
    // The letter and price sit below "Texts", so they need the deep search; the frame and the lock
    // are direct children.
    if (Node* c = n->FindDeep("Letter"))
        letter = c->GetComponent<Text>();
    if (Node* c = n->FindDeep("Price"))
        price = c->GetComponent<Text>();
    if (Node* c = n->Find("GoldFrame"))
        goldFrame = c->GetComponent<Image>();
    if (Node* c = n->Find("Locked"))
        locked = c->GetComponent<Image>();
    if (Node* c = n->Find("Texts"))
        textsCanvasGroup = c->GetComponent<CanvasGroup>();
    panel = n->GetComponent<Image>();
}

void VowelPanel::Setup(VowelsKeyboard* owner, std::string c, const std::string& priceText) {
    DefineConnections();
    vowelsKeyboardController = owner;
    character = std::move(c);
    if (letter)
        letter->text = character;
    if (price)
        price->text = priceText;
}

void VowelPanel::SetPanelAsInactive() {
    isAvailableToGuess = false;
    isPressed = false;
    // A key fade still running would write its own alphas over the locked look set here. The
    // values are those FadeKeyStep reaches at 0.
    keyFade_.Stop();
    ImageExtension::SetAlpha(panel, 0);
    if (textsCanvasGroup)
        textsCanvasGroup->alpha = KeyboardKey::kLockedTextAlpha;
}

void VowelPanel::Unmark() {
    isHighlighted = false;
    // The old fade, perhaps still lighting the frame, must end first, or two fades would drive the
    // same alpha.
    frameFade_.Stop();
    frameFade_ = KeyboardKey::FadeGraphic(goldFrame, 0, kFrameFadeSeconds).BindTo(this);
}

void VowelPanel::PlayBought() {
    // Locked at once rather than when the fades end, so the key cannot be marked again meanwhile.
    isAvailableToGuess = false;
    isPressed = false;
    Unmark();
    auto fadeKey = [this] {
        keyFade_ = Tweens::Value(this, 1, 0, kKeyFadeSeconds, [this](float v) { FadeKeyStep(v); })
                       .SetEase(Ease::Linear)
                       .BindTo(this);
    };
    // Unmark() has just started the frame's fade. The key waits for it to finish, or fades
    // straight away when no such fade is running.
    if (frameFade_.IsActive())
        frameFade_.OnComplete(fadeKey);
    else
        fadeKey();
}

void VowelPanel::FadeKeyStep(float v) {
    // The step runs from 1 down to 0. Halfway, at 0.5, the background is at half alpha and the
    // texts are 0.275 above their locked alpha; at 0 the background is gone and the texts rest
    // exactly at it.
    ImageExtension::SetAlpha(panel, v);
    if (textsCanvasGroup)
        textsCanvasGroup->alpha = KeyboardKey::kLockedTextAlpha + 0.55f * v;
}

bool VowelPanel::AcceptsInput() const {
    // Keys answer during the slide-in but not once the keyboard is on its way out:
    // a vowel marked then could be bought on top of the one just bought.
    return vowelsKeyboardController && vowelsKeyboardController->IsVisible();
}

void VowelPanel::OnPointerDown(PointerEventData&) {
    // A key already marked ignores further presses, so tapping it again neither unmarks it nor
    // replays the sound.
    if (!AcceptsInput() || !isAvailableToGuess || isHighlighted)
        return;
    isPressed = true;
    // The key marks itself on press, but the keyboard learns of it only on release. Until then the
    // previously marked key keeps its frame.
    isHighlighted = true;
    frameFade_.Stop();
    frameFade_ = KeyboardKey::FadeGraphic(goldFrame, 1, kFrameFadeSeconds).BindTo(this);
}

void VowelPanel::OnPointerUp(PointerEventData&) {
    // A press that left the key was already ended by OnPointerExit, so its release does nothing
    // here.
    if (!isPressed)
        return;
    isPressed = false;
    // The keyboard was hidden while the key was held, so the mark is taken back instead of being
    // reported.
    if (!AcceptsInput()) {
        Unmark();
        return;
    }
    if (vowelsKeyboardController)
        vowelsKeyboardController->SetHighlightedPanel(this);
    KeyboardKey::PlaySound(pressAudio);
}

void VowelPanel::OnPointerExit(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    // The keyboard was not told about this press yet, so its own marked key and the OK button need
    // no change.
    Unmark();
}

// ---------------------------------------------------------------------------------
// The keyboard

namespace {

Node* BuildVowelKey(Node& parent) {
    Node* key = parent.AddChild(std::string(VowelPanel::kTemplateName));
    key->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {KeyboardKey::kKeyWidth, KeyboardKey::kKeyHeight});
    auto* background = key->AddComponent<Image>();
    background->picture = "Keyboard/key";
    Node* frame = key->AddChild("GoldFrame");
    frame->rect().SetStretch();
    auto* frameImage = frame->AddComponent<Image>();
    frameImage->picture = "Keyboard/key_gold_frame";
    // The frame and the lock start fully transparent and take no touches, so presses reach the
    // key's background beneath them.
    frameImage->color = Color{1, 1, 1, 0};
    frameImage->raycastTarget = false;
    Node* locked = key->AddChild("Locked");
    locked->rect().SetStretch();
    auto* lockedImage = locked->AddComponent<Image>();
    lockedImage->picture = "Keyboard/key_locked";
    lockedImage->color = Color{1, 1, 1, 0};
    lockedImage->raycastTarget = false;
    Node* texts = key->AddChild("Texts");
    texts->rect().SetStretch();
    texts->AddComponent<CanvasGroup>();
    // Each text spans the key's full width and has a fixed height, with y measured from the
    // middle: the letter sits 10 above it, the price 24 below.
    auto addText = [texts](const char* name, float size, float y, float height) {
        Node* n = texts->AddChild(name);
        n->rect().anchorMin = {0, 0.5f};
        n->rect().anchorMax = {1, 0.5f};
        n->rect().anchoredPosition = {0, y};
        n->rect().sizeDelta = {0, height};
        auto* text = n->AddComponent<Text>();
        text->bestFit = true;
        text->fontSize = size;
        text->bold = true;
        text->alignment = TextAnchor::MiddleCenter;
        text->color = Color::FromHex("#3a2357");
        text->raycastTarget = false;
    };
    addText("Letter", 34, 10, 44);
    addText("Price", 14, -24, 20);
    key->AddComponent<AudioSource>();
    // Added after the children exist, so its lookups can find them.
    key->AddComponent<VowelPanel>();
    return key;
}

}  // namespace

void VowelsKeyboard::RegisterTemplates() {
    if (!Templates::Has(VowelPanel::kTemplateName))
        Templates::Register(std::string(VowelPanel::kTemplateName), BuildVowelKey);
    if (!Templates::Has(kTemplateName))
        Templates::Register(std::string(kTemplateName),
                            [](Node& parent) { return Build(parent)->node(); });
}

VowelsKeyboard* VowelsKeyboard::Build(Node& parent) {
    RegisterTemplates();
    Node* n =
        BuildFrame(parent, kTemplateName, (kMaxRows + 1) * KeyboardKey::kRowPitch, kMaxRows, true);
    BuildOkAndCancel(*n)->AddComponent<VowelsKeyboardOkButton>();
    return n->AddComponent<VowelsKeyboard>();
}

void VowelsKeyboard::ConnectParts() {
    canvas = node()->GetComponent<Canvas>();
    okButton = ConnectOkAndCancel<VowelsKeyboardOkButton>([this] { return OnOkButtonPressed(); },
                                                          [this] { OnCancelButtonPressed(); });
}

void VowelsKeyboard::BuildKeys() {
    // Skips reading the language when the keys are already there; the other overload makes its own
    // check through BeginBuild().
    if (built_)
        return;
    const auto& language = LanguageController::Instance();
    BuildKeys(language.DisplayName(), LettersArrays::GetVowelsArray(), language.MoneySuffix());
}

void VowelsKeyboard::BuildKeys(std::string_view displayName, const std::vector<std::string>& vowels,
                               const std::string& moneySuffix) {
    if (!BeginBuild())
        return;
    RegisterTemplates();
    SentencePanelController* board = Board();
    // Set once: the keys do not follow any later price.
    const std::string priceText = std::to_string(kVowelPrice) + " " + moneySuffix;

    const auto rows = KeyboardKey::RowsFor(KeyboardKind::Vowels, displayName, vowels);
    AddKeyRows(rows, VowelPanel::kTemplateName, board, letterPanels,
               [&](VowelPanel& key, const std::string& c) { key.Setup(this, c, priceText); });
    SetProgress(startingPosition);
    // Nothing needs drawing until Show(), which enables the canvas again.
    if (canvas)
        canvas->SetEnabled(false);
}

void VowelsKeyboard::Show() {
    BuildKeys();
    isVisible_ = true;
    // Enabled before the slide starts, otherwise the keyboard would move in unseen.
    if (canvas)
        canvas->SetEnabled(true);
    SlideTo(true, {});
}

void VowelsKeyboard::Hide() {
    BuildKeys();
    // Input is refused from here on, while the canvas stays enabled until the callback so that the
    // slide-out can be seen.
    isVisible_ = false;
    SlideTo(false, [this] {
        if (canvas)
            canvas->SetEnabled(false);
    });
}

void VowelsKeyboard::DisableLetter(const std::string& character) {
    if (character.empty())
        return;
    // A letter can be disabled before the keyboard was ever shown; building first makes sure there
    // is a key to lock.
    BuildKeys();
    for (VowelPanel* key : letterPanels) {
        if (key->character != character)
            continue;
        if (key == highlightedPanel) {
            // A vowel uncovered by someone else must not stay ready to be bought.
            highlightedPanel = nullptr;
            key->Unmark();
            if (okButton)
                okButton->FadeOut();
        }
        // Comes after Unmark(), since locking the key does not touch its frame. The search then
        // ends at the first key with this letter.
        key->SetPanelAsInactive();
        return;
    }
}

void VowelsKeyboard::SetHighlightedPanel(VowelPanel* vowelPanel) {
    // Releasing the key that is already marked must not put out its own frame, hence the
    // comparison.
    if (highlightedPanel && highlightedPanel != vowelPanel)
        highlightedPanel->Unmark();
    highlightedPanel = vowelPanel;
    if (okButton)
        okButton->FadeIn();
}

bool VowelsKeyboard::OnOkButtonPressed() {
    VowelPanel* key = highlightedPanel;
    if (!isVisible_)
        return false;
    if (!key || !key->isAvailableToGuess)
        return true;
    // Cleared before the handler runs, so a second OK cannot buy the same vowel, and a
    // DisableLetter() call from the handler no longer treats the key as marked.
    highlightedPanel = nullptr;
    key->PlayBought();
    // The letter and the handler are both copied, so the call does not depend on the key's text or
    // on OnSelected staying unchanged while it runs.
    const std::string vowel = key->character;
    auto handler = OnSelected;
    if (handler)
        handler(vowel);
    return true;
}

void VowelsKeyboard::OnCancelButtonPressed() {
    if (!isVisible_)
        return;
    // Only reports the cancel: hiding the keyboard is up to the handler, and a marked vowel keeps
    // its mark.
    auto handler = OnCancel;
    if (handler)
        handler();
}

}  // namespace velmora
