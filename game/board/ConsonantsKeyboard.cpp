#include "game/board/ConsonantsKeyboard.h"

#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/KeyboardKey.h"
#include "game/board/SentencePanelController.h"
#include "game/localization/LanguageController.h"
#include "game/localization/LettersArrays.h"

namespace velmora {

// ---------------------------------------------------------------------------------
// A key

void ConsonantPanel::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    Node* n = node();
    if (Node* c = n->Find("Letter"))
        letter = c->GetComponent<Text>();
    if (Node* c = n->Find("Highlight"))
        highlight = c->GetComponent<Image>();
    if (Node* c = n->Find("Locked"))
        locked = c->GetComponent<Image>();
    panel = n->GetComponent<Image>();
}

void ConsonantPanel::Setup(ConsonantsKeyboard* owner, std::string c) {
    DefineConnections();
    keyboard = owner;
    character = std::move(c);
    if (letter)
        letter->text = character;
}

void ConsonantPanel::SetPanelAsInactive() {
    isAvailableToGuess = false;
    isPressed = false;
    keyFade_.Stop();
    ImageExtension::SetAlpha(panel, 0);
    ImageExtension::SetAlpha(letter, KeyboardKey::kLockedTextAlpha);
}

void ConsonantPanel::OnPointerDown(PointerEventData&) {
    if (!inputEnabled || !isAvailableToGuess)
        return;
    isPressed = true;
    highlightFade_.Stop();
    keyFade_.Stop();
    ImageExtension::SetAlpha(highlight, 1);
}

void ConsonantPanel::OnPointerUp(PointerEventData&) {
    if (!inputEnabled || !isPressed)
        return;
    isAvailableToGuess = false;
    isPressed = false;
    FadeOutHighlight(true);
    if (keyboard)
        keyboard->KeySelected(character);
    KeyboardKey::PlaySound(pressAudio);
}

void ConsonantPanel::OnPointerExit(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    FadeOutHighlight(false);
}

void ConsonantPanel::FadeOutHighlight(bool thenFadeKey) {
    highlightFade_.Stop();
    highlightFade_ = KeyboardKey::FadeGraphic(highlight, 0, KeyboardKey::kHighlightFadeSeconds,
                                              "highlightFadeOut_" + character)
                         .BindTo(this);
    if (!thenFadeKey)
        return;
    auto fadeKey = [this] {
        keyFade_ = Tweens::Value(node(), 1, 0, kKeyFadeSeconds, [this](float v) { FadeKeyStep(v); })
                       .SetEase(Ease::Linear)
                       .BindTo(this);
    };
    if (highlightFade_.IsActive())
        highlightFade_.OnComplete(fadeKey);
    else
        fadeKey();  // no highlight picture: straight to the key's own fade
}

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

void ConsonantsKeyboard::RegisterTemplates() {
    if (!Templates::Has(ConsonantPanel::kTemplateName))
        Templates::Register(std::string(ConsonantPanel::kTemplateName), BuildConsonantKey);
    if (!Templates::Has(kTemplateName))
        Templates::Register(std::string(kTemplateName),
                            [](Node& parent) { return Build(parent)->node(); });
}

ConsonantsKeyboard* ConsonantsKeyboard::Build(Node& parent) {
    RegisterTemplates();
    Node* n = parent.AddChild(std::string(kTemplateName));
    n->rect().anchorMin = {0, 1};
    n->rect().anchorMax = {1, 1};
    n->rect().pivot = {0.5f, 1};
    n->rect().sizeDelta = {0, kMaxRows * KeyboardKey::kRowPitch};
    n->rect().anchoredPosition = {0, -70};
    n->AddComponent<Canvas>();
    n->AddComponent<GraphicRaycaster>();
    n->AddComponent<CanvasGroup>();
    KeyboardKey::BuildRowContainers(*n, kMaxRows, 0);
    return n->AddComponent<ConsonantsKeyboard>();
}

void ConsonantsKeyboard::Awake() {
    DefineConnections();
}

void ConsonantsKeyboard::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    keyboardCanvasGroup = node()->GetComponent<CanvasGroup>();
    canvas = node()->GetComponent<Canvas>();
    finalPosition = node()->rect().anchoredPosition.y;
    startingPosition = finalPosition - KeyboardKey::kSlideTravel;
}

void ConsonantsKeyboard::BuildKeys() {
    if (built_)
        return;
    const auto& language = LanguageController::Instance();
    BuildKeys(language.DisplayName(), LettersArrays::GetConsonantsArray());
}

void ConsonantsKeyboard::BuildKeys(std::string_view displayName,
                                   const std::vector<std::string>& consonants) {
    if (built_ || !node())
        return;
    built_ = true;
    DefineConnections();
    RegisterTemplates();
    if (!sentencePanelController)
        sentencePanelController = KeyboardKey::FindBoard();
    SentencePanelController* board = sentencePanelController.Get();

    const auto rows = KeyboardKey::RowsFor(KeyboardKind::Consonants, displayName, consonants);
    activeFourRows = rows.size() == 4;
    if (Node* row4 = node()->Find("Row_4"))
        row4->SetActive(activeFourRows);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Node* row = node()->Find("Row_" + std::to_string(r + 1));
        if (!row)
            continue;
        const int length = static_cast<int>(rows[r].size());
        for (int k = 0; k < length; ++k) {
            Node* made = Templates::Create(ConsonantPanel::kTemplateName, *row);
            auto* key = made ? made->GetComponent<ConsonantPanel>() : nullptr;
            if (!key)
                continue;
            const std::string& c = rows[r][static_cast<std::size_t>(k)];
            made->SetName(c);
            KeyboardKey::PlaceKey(*made, k, length);
            key->Setup(this, c);
            if (board && board->IsCharacterInUsedCharacters(c))
                key->SetPanelAsInactive();
            letterPanels.push_back(key);
        }
    }
    SetProgress(startingPosition);
    if (canvas)
        canvas->SetEnabled(false);
    SetInput(false);
    activeFourRows = false;
}

void ConsonantsKeyboard::SetProgress(float v) {
    if (keyboardCanvasGroup)
        keyboardCanvasGroup->alpha = KeyboardKey::SlideAlpha(v, startingPosition, finalPosition);
    if (node())
        node()->rect().anchoredPosition.y = v;
}

void ConsonantsKeyboard::Show() {
    BuildKeys();
    isVisible_ = true;
    if (canvas)
        canvas->SetEnabled(true);
    slide_.Stop();
    SetInput(false);
    slide_ = KeyboardKey::Slide(node(), startingPosition, finalPosition,
                                [this](float v) { SetProgress(v); })
                 .BindTo(this)
                 .OnComplete([this] { SetInput(true); });
}

void ConsonantsKeyboard::Hide() {
    BuildKeys();
    isVisible_ = false;
    SetInput(false);
    slide_.Stop();
    slide_ = KeyboardKey::Slide(node(), finalPosition, startingPosition,
                                [this](float v) { SetProgress(v); })
                 .BindTo(this)
                 .OnComplete([this] {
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
