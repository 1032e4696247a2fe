/*
 * Runs the consonant keyboard from building to letter choice. Keys are built once, on Start or the
 * first Show, Hide or DisableLetter, and left hidden with input off. Show slides them in and turns
 * input on at the end of the slide; a release then goes from the key through KeySelected to the
 * subscribed handler. A used key keeps isAvailableToGuess false, whatever input state Show and
 * Hide set afterwards.
 */
#include "game/board/ConsonantsKeyboard.h"

#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/KeyboardKey.h"
#include "game/localization/LanguageController.h"
#include "game/localization/LettersArrays.h"

namespace velmora {

// ---------------------------------------------------------------------------------
// A key

void ConsonantPanel::Setup(ConsonantsKeyboard* owner, std::string c) {
    keyboard = owner;
    SetCharacter(std::move(c));
}

// A running key fade is stopped first, or its next step would write over the alphas set here.
void ConsonantPanel::SetPanelAsInactive() {
    keyFade_.Stop();
    LetterKey::SetPanelAsInactive();
}

void ConsonantPanel::OnPointerDown(PointerEventData&) {
    if (!inputEnabled || !isAvailableToGuess)
        return;
    isPressed = true;
    highlightFade_.Stop();
    keyFade_.Stop();
    ImageExtension::SetAlpha(highlight, 1);
}

// Counts only if the press is still held: OnPointerExit clears isPressed when the finger slides
// off, so that release takes nothing and the key stays usable. The key is locked before
// KeySelected, so the handler already finds it used.
void ConsonantPanel::OnPointerUp(PointerEventData&) {
    if (!inputEnabled || !isPressed)
        return;
    isAvailableToGuess = false;
    isPressed = false;
    FadeOutHighlightThenKey();
    if (keyboard)
        keyboard->KeySelected(character);
    KeyboardKey::PlaySound(pressAudio);
}

void ConsonantPanel::FadeOutHighlightThenKey() {
    FadeOutHighlight();
    auto fadeKey = [this] {
        keyFade_ = Tweens::Value(this, 1, 0, kKeyFadeSeconds, [this](float v) { FadeKeyStep(v); })
                       .SetEase(Ease::Linear)
                       .BindTo(this);
    };
    if (highlightFade_.IsActive())
        highlightFade_.OnComplete(fadeKey);
    else
        fadeKey();  // no highlight picture: straight to the key's own fade
}

// v runs from 1 to 0. At v = 0.5 the panel is at 0.5 and the letter at kLockedTextAlpha + 0.275;
// at 0 both match what SetPanelAsInactive sets.
void ConsonantPanel::FadeKeyStep(float v) {
    ImageExtension::SetAlpha(panel, v);
    ImageExtension::SetAlpha(letter, KeyboardKey::kLockedTextAlpha + 0.55f * v);
}

// ---------------------------------------------------------------------------------
// The keyboard

namespace {

Node* BuildConsonantKey(Node& parent) {
    Node* key = KeyboardKey::BuildLetterKey(parent, ConsonantPanel::kTemplateName, true);
    key->AddComponent<ConsonantPanel>();
    return key;
}

}  // namespace

// Build and BuildKeys both call this, so each name is registered only if it is absent.
void ConsonantsKeyboard::RegisterTemplates() {
    if (!Templates::Has(ConsonantPanel::kTemplateName))
        Templates::Register(std::string(ConsonantPanel::kTemplateName), BuildConsonantKey);
    if (!Templates::Has(kTemplateName))
        Templates::Register(std::string(kTemplateName),
                            [](Node& parent) { return Build(parent)->node(); });
}

ConsonantsKeyboard* ConsonantsKeyboard::Build(Node& parent) {
    RegisterTemplates();
    Node* n = BuildFrame(parent, kTemplateName, kMaxRows * KeyboardKey::kRowPitch, kMaxRows, true);
    return n->AddComponent<ConsonantsKeyboard>();
}

void ConsonantsKeyboard::ConnectParts() {
    canvas = node()->GetComponent<Canvas>();
}

void ConsonantsKeyboard::BuildKeys() {
    if (built_)
        return;
    const auto& language = LanguageController::Instance();
    BuildKeys(language.DisplayName(), LettersArrays::GetConsonantsArray());
}

void ConsonantsKeyboard::BuildKeys(std::string_view displayName,
                                   const std::vector<std::string>& consonants) {
    // A second call, even with another language, changes nothing: the first set of keys stays.
    if (!BeginBuild())
        return;
    // AddKeys creates each key from this template, so it must be registered by now.
    RegisterTemplates();
    SentencePanelController* board = Board();

    const auto rows = KeyboardKey::RowsFor(KeyboardKind::Consonants, displayName, consonants);
    activeFourRows = rows.size() == 4;
    if (Node* row4 = node()->Find("Row_4"))
        row4->SetActive(activeFourRows);
    AddKeyRows(rows, ConsonantPanel::kTemplateName, board, letterPanels,
               [this](ConsonantPanel& key, const std::string& c) { key.Setup(this, c); });
    SetProgress(startingPosition);
    if (canvas)
        canvas->SetEnabled(false);
    SetInput(false);
    activeFourRows = false;
}

void ConsonantsKeyboard::Show() {
    BuildKeys();
    isVisible_ = true;
    if (canvas)
        canvas->SetEnabled(true);
    // Input stays off during the slide, so a key cannot be pressed while it moves.
    SetInput(false);
    SlideTo(true, [this] { SetInput(true); });
}

void ConsonantsKeyboard::Hide() {
    BuildKeys();
    isVisible_ = false;
    SetInput(false);
    // The canvas goes off only after the slide, so the keyboard is seen leaving.
    SlideTo(false, [this] {
        if (canvas)
            canvas->SetEnabled(false);
    });
}

void ConsonantsKeyboard::DisableLetter(const std::string& character) {
    if (character.empty())
        return;
    BuildKeys();
    for (ConsonantPanel* key : letterPanels) {
        if (key->character == character) {
            key->SetPanelAsInactive();
            return;
        }
    }
}

void ConsonantsKeyboard::SetInput(bool state) {
    for (ConsonantPanel* key : letterPanels)
        key->SetInpt(state);
}

void ConsonantsKeyboard::KeySelected(const std::string& character) {
    // A copy: the handler usually hides this keyboard and may set a new one.
    auto handler = OnConsonantSelected;
    if (handler)
        handler(character);
}

}  // namespace velmora
