#include "game/board/SolvingKeyboard.h"

#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/SentencePanelController.h"
#include "game/localization/LanguageController.h"
#include "game/localization/LettersArrays.h"
#include "game/player_state/Globals.h"

namespace velmora {

// ---------------------------------------------------------------------------------
// A letter key

const std::string& SolvingPanel::Letter() const {
    return letter ? letter->text : character;
}

void SolvingPanel::DefineConnections() {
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

void SolvingPanel::Setup(SolvingKeyboard* owner, SentencePanelController* board, std::string c) {
    DefineConnections();
    solvingKeyboardController = owner;
    sentencePanelController = board;
    character = std::move(c);
    if (letter)
        letter->text = character;
}

void SolvingPanel::SetPanelAsInactive() {
    isAvailableToGuess = false;
    isPressed = false;
    ImageExtension::SetAlpha(panel, 0);
    ImageExtension::SetAlpha(letter, KeyboardKey::kLockedTextAlpha);
}

bool SolvingPanel::AcceptsInput() const {
    return solvingKeyboardController && solvingKeyboardController->IsVisible();
}

void SolvingPanel::OnPointerDown(PointerEventData&) {
    if (!AcceptsInput() || !isAvailableToGuess)
        return;
    isPressed = true;
    highlightFade_.Stop();
    ImageExtension::SetAlpha(highlight, 1);
}

void SolvingPanel::OnPointerUp(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    FadeOutHighlight();
    if (!AcceptsInput() || !isAvailableToGuess)
        return;
    if (auto* board = sentencePanelController.Get())
        board->SetSolvingCharacter(Letter());
    if (solvingKeyboardController)
        solvingKeyboardController->OnSolvingCharacterPressed();
    KeyboardKey::PlaySound(pressAudio);
}

void SolvingPanel::OnPointerExit(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    FadeOutHighlight();
}

void SolvingPanel::FadeOutHighlight() {
    highlightFade_.Stop();
    highlightFade_ = KeyboardKey::FadeGraphic(highlight, 0, KeyboardKey::kHighlightFadeSeconds,
                                              "highlightFadeOut_" + character)
                         .BindTo(this);
}

// ---------------------------------------------------------------------------------
// Backspace

void SolvingBackspace::DefineConnections() {
    if (highlight || !node())
        return;
    if (Node* c = node()->Find("Highlight"))
        highlight = c->GetComponent<Image>();
}

void SolvingBackspace::OnPointerDown(PointerEventData&) {
    if (!solvingKeyboardController || !solvingKeyboardController->IsVisible())
        return;
    isPressed = true;
    highlightFade_.Stop();
    Tweens::Stop(kFadeName);
    ImageExtension::SetAlpha(highlight, 1);
}

void SolvingBackspace::OnPointerUp(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    FadeOutHighlight();
    if (!solvingKeyboardController || !solvingKeyboardController->IsVisible())
        return;
    if (auto* board = sentencePanelController.Get())
        board->DeleteLastSolvingCharacter();
    solvingKeyboardController->OnSolvingCharacterPressed();
}

void SolvingBackspace::OnPointerExit(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    FadeOutHighlight();
}

void SolvingBackspace::FadeOutHighlight() {
    highlightFade_.Stop();
    highlightFade_ = KeyboardKey::FadeGraphic(highlight, 0, KeyboardKey::kHighlightFadeSeconds,
                                              std::string(kFadeName))
                         .BindTo(this);
}

// ---------------------------------------------------------------------------------
// OK

void SolvingKeyboardOkButton::FadeOut(bool immediately) {
    if (!IsInteractable())
        return;
    KeyboardOkButton::FadeOut(immediately);
}

// ---------------------------------------------------------------------------------
// The keyboard

namespace {

Node* BuildSolvingKey(Node& parent) {
    Node* key = KeyboardKey::BuildLetterKey(parent, SolvingPanel::kTemplateName, true);
    key->AddComponent<SolvingPanel>();
    return key;
}

Node* BuildBackspace(Node& parent) {
    Node* key = KeyboardKey::BuildLetterKey(parent, SolvingBackspace::kTemplateName, true);
    if (Node* letter = key->Find("Letter"))
        if (auto* text = letter->GetComponent<Text>())
            text->text = "<";
    key->AddComponent<SolvingBackspace>();
    return key;
}

}  // namespace

void SolvingKeyboard::RegisterTemplates() {
    if (!Templates::Has(SolvingPanel::kTemplateName))
        Templates::Register(std::string(SolvingPanel::kTemplateName), BuildSolvingKey);
    if (!Templates::Has(SolvingBackspace::kTemplateName))
        Templates::Register(std::string(SolvingBackspace::kTemplateName), BuildBackspace);
    if (!Templates::Has(kTemplateName))
        Templates::Register(std::string(kTemplateName),
                            [](Node& parent) { return Build(parent)->node(); });
}

SolvingKeyboard* SolvingKeyboard::Build(Node& parent) {
    RegisterTemplates();
    Node* n = parent.AddChild(std::string(kTemplateName));
    n->rect().anchorMin = {0, 1};
    n->rect().anchorMax = {1, 1};
    n->rect().pivot = {0.5f, 1};
    n->rect().sizeDelta = {0, (kMaxRows + 1) * KeyboardKey::kRowPitch};
    n->rect().anchoredPosition = {0, -70};
    n->AddComponent<CanvasGroup>();
    KeyboardKey::BuildRowContainers(*n, kMaxRows, 0);
    const float buttonsY = KeyboardKey::kRowPitch * 0.5f - 35;
    Node* ok = BuildOkButton(*n, "OkButton", {120, buttonsY});
    ok->AddComponent<SolvingKeyboardOkButton>();
    BuildCancelButton(*n, {-120, buttonsY});
    return n->AddComponent<SolvingKeyboard>();
}

void SolvingKeyboard::Awake() {
    DefineConnections();
}

void SolvingKeyboard::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    keyboardCanvasGroup = node()->GetComponent<CanvasGroup>();
    if (Node* ok = node()->Find("OkButton")) {
        okButton = ok->GetComponent<SolvingKeyboardOkButton>();
        if (okButton) {
            okButton->DefineConnections();
            okButton->onPressed = [this] { return OnOkButtonPressed(); };
            okButton->KeyboardOkButton::FadeOut(true);
        }
    }
    if (Node* cancel = node()->Find("CancelButton"))
        if (auto* button = cancel->GetComponent<Button>())
            cancelClick_ = button->onClick.Subscribe([this] { OnCancelButtonPressed(); });
    finalPosition = node()->rect().anchoredPosition.y;
    startingPosition = finalPosition - KeyboardKey::kSlideTravel;
}

void SolvingKeyboard::BuildKeys() {
    if (built_)
        return;
    BuildKeys(LanguageController::Instance().DisplayName(), LettersArrays::GetAllLetters());
}

void SolvingKeyboard::BuildKeys(std::string_view displayName,
                                const std::vector<std::string>& letters) {
    if (built_ || !node())
        return;
    built_ = true;
    DefineConnections();
    RegisterTemplates();
    if (!sentencePanelController)
        sentencePanelController = KeyboardKey::FindBoard();
    SentencePanelController* board = sentencePanelController.Get();

    const auto rows = KeyboardKey::RowsFor(KeyboardKind::AllLetters, displayName, letters);
    rowCount_ = static_cast<int>(rows.size());
    activeFiveRows = rows.size() == 5;
    if (Node* row5 = node()->Find("Row_5"))
        row5->SetActive(activeFiveRows);
    if (Globals* globals = Globals::Instance())
        globals->defaultKeyboardSize = !activeFiveRows;

    const int lastRow = activeFiveRows ? 5 : 4;
    for (int r = 1; r <= lastRow; ++r) {
        Node* row = node()->Find("Row_" + std::to_string(r));
        if (!row)
            continue;
        const std::vector<std::string> none;
        const auto& keys = r <= rowCount_ ? rows[static_cast<std::size_t>(r - 1)] : none;
        const int length = static_cast<int>(keys.size());
        const int places = length + (r == lastRow ? 1 : 0);
        for (int k = 0; k < length; ++k) {
            Node* made = Templates::Create(SolvingPanel::kTemplateName, *row);
            auto* key = made ? made->GetComponent<SolvingPanel>() : nullptr;
            if (!key)
                continue;
            const std::string& c = keys[static_cast<std::size_t>(k)];
            made->SetName(c);
            KeyboardKey::PlaceKey(*made, k, places);
            key->Setup(this, board, c);
            if (board && board->IsCharacterInUsedCharacters(c))
                key->SetPanelAsInactive();
            letterPanels.push_back(key);
        }
        if (r == lastRow) {
            if (Node* made = Templates::Create(SolvingBackspace::kTemplateName, *row)) {
                made->SetName(std::string(SolvingBackspace::kTemplateName));
                KeyboardKey::PlaceKey(*made, length, places);
                backspace = made->GetComponent<SolvingBackspace>();
                if (backspace) {
                    backspace->solvingKeyboardController = this;
                    backspace->sentencePanelController = board;
                }
            }
        }
    }
    SetProgress(startingPosition);
    SetCatchesTouches(false);
    activeFiveRows = false;
}

void SolvingKeyboard::SetCatchesTouches(bool state) {
    if (keyboardCanvasGroup) {
        keyboardCanvasGroup->blocksRaycasts = state;
        keyboardCanvasGroup->interactable = state;
    }
}

void SolvingKeyboard::SetProgress(float v) {
    if (keyboardCanvasGroup)
        keyboardCanvasGroup->alpha = KeyboardKey::SlideAlpha(v, startingPosition, finalPosition);
    if (node())
        node()->rect().anchoredPosition.y = v;
}

void SolvingKeyboard::Show() {
    BuildKeys();
    isVisible_ = true;
    if (auto* board = sentencePanelController.Get())
        board->FindFirstFreeSlotToSolveSentence();
    // The tiles may have been cleared since OK was last lit (a cancel, a time-out).
    OnSolvingCharacterPressed();
    slide_.Stop();
    slide_ = KeyboardKey::Slide(node(), startingPosition, finalPosition,
                                [this](float v) { SetProgress(v); })
                 .BindTo(this)
                 .OnComplete([this] { SetCatchesTouches(true); });
}

void SolvingKeyboard::Hide() {
    BuildKeys();
    isVisible_ = false;
    slide_.Stop();
    slide_ = KeyboardKey::Slide(node(), finalPosition, startingPosition,
                                [this](float v) { SetProgress(v); })
                 .BindTo(this)
                 .OnComplete([this] { SetCatchesTouches(false); });
}

void SolvingKeyboard::DisableLetter(const std::string& letter) {
    if (letter.empty())
        return;
    BuildKeys();
    for (SolvingPanel* key : letterPanels)
        if (key->Letter() == letter)
            key->SetPanelAsInactive();
}

void SolvingKeyboard::OnSolvingCharacterPressed() {
    if (!okButton)
        return;
    auto* board = sentencePanelController.Get();
    if (!board || board->IsAnySolvingSlotEmpty())
        okButton->FadeOut();
    else
        okButton->FadeIn();
}

bool SolvingKeyboard::OnOkButtonPressed() {
    if (!isVisible_)
        return false;
    auto handler = OnAcceptPressed;
    if (handler)
        handler();
    return true;
}

void SolvingKeyboard::OnCancelButtonPressed() {
    if (!isVisible_)
        return;
    SetCatchesTouches(false);
    auto handler = OnCancelPressed;
    if (handler)
        handler();
}

}  // namespace velmora
