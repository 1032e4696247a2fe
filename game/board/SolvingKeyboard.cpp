/*
 * Runs the keyboard on which the player types the missing letters into the sentence board. A key
 * lights up on press and acts on release: it changes the board first and then has the keyboard
 * check the tiles again, so OK is lit only while no tile to be solved is empty. Keys are built on
 * first need, since Start, Show, Hide and DisableLetter each ask for them. Visibility changes as
 * soon as Show or Hide is called, while touch blocking follows when the slide ends. OK and cancel
 * only pass the press on to the handlers given in SetupEvents.
 */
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
    // The label wins over the stored character, so the key types, and DisableLetter matches,
    // exactly what the player sees.
    return letter ? letter->text : character;
}

void SolvingPanel::Setup(SolvingKeyboard* owner, SentencePanelController* board, std::string c) {
    solvingKeyboardController = owner;
    sentencePanelController = board;
    SetCharacter(std::move(c));
}

bool SolvingPanel::AcceptsInput() const {
    return solvingKeyboardController && solvingKeyboardController->IsVisible();
}

void SolvingPanel::OnPointerDown(PointerEventData&) {
    if (!AcceptsInput() || !isAvailableToGuess)
        return;
    isPressed = true;
    // A fade left from the previous tap would keep lowering the alpha set on the next line.
    highlightFade_.Stop();
    ImageExtension::SetAlpha(highlight, 1);
}

void SolvingPanel::OnPointerUp(PointerEventData&) {
    if (!isPressed)
        return;
    // Cleared before the checks below, so a press that began on a live key always ends, and its
    // highlight fades, even if the keyboard was hidden or the letter disabled in between.
    isPressed = false;
    FadeOutHighlight();
    if (!AcceptsInput() || !isAvailableToGuess)
        return;
    // The board is held weakly and may be gone by now. It must take the letter before the keyboard
    // is told, because the OK state is read from the board's tiles.
    if (auto* board = sentencePanelController.Get())
        board->SetSolvingCharacter(Letter());
    if (solvingKeyboardController)
        solvingKeyboardController->OnSolvingCharacterPressed();
    KeyboardKey::PlaySound(pressAudio);
}

// ---------------------------------------------------------------------------------
// Backspace

void SolvingBackspace::DefineConnections() {
    // The found highlight doubles as the "already connected" mark, so a key without one is
    // searched again on the next call.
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
    // The keyboard may have been hidden between press and release; then the highlight still fades
    // but nothing is erased.
    if (!solvingKeyboardController || !solvingKeyboardController->IsVisible())
        return;
    if (auto* board = sentencePanelController.Get())
        board->DeleteLastSolvingCharacter();
    solvingKeyboardController->OnSolvingCharacterPressed();
}

// ---------------------------------------------------------------------------------
// OK

void SolvingKeyboardOkButton::FadeOut(bool immediately) {
    // The keyboard asks for a fade-out after each typed letter while tiles are still empty, so
    // only the first request after OK was lit gets through.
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
    // The checks let Build() call this each time. The keyboard's own template calls Build() in
    // turn, but only when a keyboard is created from it, not while registering.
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
    Node* n =
        BuildFrame(parent, kTemplateName, (kMaxRows + 1) * KeyboardKey::kRowPitch, kMaxRows, false);
    BuildOkAndCancel(*n)->AddComponent<SolvingKeyboardOkButton>();
    // Added last, when the rows and buttons it connects to are already in place.
    return n->AddComponent<SolvingKeyboard>();
}

void SolvingKeyboard::ConnectParts() {
    okButton = ConnectOkAndCancel<SolvingKeyboardOkButton>([this] { return OnOkButtonPressed(); },
                                                           [this] { OnCancelButtonPressed(); });
}

void SolvingKeyboard::BuildKeys() {
    if (built_)
        return;
    BuildKeys(LanguageController::Instance().DisplayName(), LettersArrays::GetAllLetters());
}

void SolvingKeyboard::BuildKeys(std::string_view displayName,
                                const std::vector<std::string>& letters) {
    // A refused build leaves the existing keys and rows untouched.
    if (!BeginBuild())
        return;
    RegisterTemplates();
    SentencePanelController* board = Board();

    const auto rows = KeyboardKey::RowsFor(KeyboardKind::AllLetters, displayName, letters);
    rowCount_ = static_cast<int>(rows.size());
    activeFiveRows = rows.size() == 5;
    if (Node* row5 = node()->Find("Row_5"))
        row5->SetActive(activeFiveRows);
    if (Globals* globals = Globals::Instance())
        globals->defaultKeyboardSize = !activeFiveRows;

    // The layout has at least four rows: a language with three still gets a fourth, which then
    // holds just the backspace.
    const int lastRow = activeFiveRows ? 5 : 4;
    const float pitch = activeFiveRows ? kFiveRowPitch : KeyboardKey::kRowPitch;
    // Only the keys shrink with the tighter pitch; the gap between rows stays what it is at the
    // normal pitch.
    const float keyHeight = pitch - (KeyboardKey::kRowPitch - KeyboardKey::kKeyHeight);
    for (int r = 1; r <= lastRow; ++r) {
        Node* row = node()->Find("Row_" + std::to_string(r));
        if (!row)
            continue;
        const std::vector<std::string> none;
        const auto& keys = r <= rowCount_ ? rows[static_cast<std::size_t>(r - 1)] : none;
        const int length = static_cast<int>(keys.size());
        // The last row keeps one more place for the backspace. With 7 letters it is divided into 8
        // places, and the backspace is placed with index 7, right after the letters.
        const int places = length + (r == lastRow ? 1 : 0);
        AddKeys(*row, SolvingPanel::kTemplateName, keys, places, board, letterPanels,
                [&](SolvingPanel& key, const std::string& c) { key.Setup(this, board, c); });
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
        // Rows are placed by their centres, downwards from the top. At a pitch of 68, row 1 sits
        // at -34 and row 5 at -306.
        row->rect().anchoredPosition.y = -(static_cast<float>(r) - 0.5f) * pitch;
        row->rect().sizeDelta.y = keyHeight;
        // Runs after the backspace was added, so that key gets the same height as the letters.
        for (auto& key : row->children())
            key->rect().sizeDelta.y = keyHeight;
    }
    PlaceOkAndCancel(static_cast<float>(lastRow) * pitch);
    SetProgress(startingPosition);
    // Touches stay off until the slide started by Show() has finished.
    SetCatchesTouches(false);
    activeFiveRows = false;
}

void SolvingKeyboard::PlaceOkAndCancel(float rowsHeight) {
    // Right under the last row, so they stay on screen whatever the row count; the
    // keyboard's rectangle ends with them.
    const float y = -rowsHeight - kButtonsGap - kButtonsHeight / 2;
    // With five rows of 68 the rows end at 340, so the button centres lie at -340 - 10 - 35 = -385
    // and the keyboard becomes 340 + 10 + 70 = 420 high.
    if (Node* ok = node()->Find("OkButton"))
        ok->rect().SetPlaced({0.5f, 1}, {kButtonsX, y}, ok->rect().sizeDelta);
    if (Node* cancel = node()->Find("CancelButton"))
        cancel->rect().SetPlaced({0.5f, 1}, {-kButtonsX, y}, cancel->rect().sizeDelta);
    node()->rect().sizeDelta.y = rowsHeight + kButtonsGap + kButtonsHeight;
}

void SolvingKeyboard::SetCatchesTouches(bool state) {
    if (keyboardCanvasGroup) {
        keyboardCanvasGroup->blocksRaycasts = state;
        keyboardCanvasGroup->interactable = state;
    }
}

void SolvingKeyboard::Show() {
    // Show() may come before Start(), so the keys are made here if needed.
    BuildKeys();
    isVisible_ = true;
    if (auto* board = sentencePanelController.Get())
        board->FindFirstFreeSlotToSolveSentence();
    // The tiles may have been cleared since OK was last lit (a cancel, a time-out).
    OnSolvingCharacterPressed();
    SlideTo(true, [this] { SetCatchesTouches(true); });
}

void SolvingKeyboard::Hide() {
    BuildKeys();
    // Set before the slide, so keys and buttons refuse input at once although touches are still
    // caught until the slide ends.
    isVisible_ = false;
    SlideTo(false, [this] { SetCatchesTouches(false); });
}

void SolvingKeyboard::DisableLetter(const std::string& letter) {
    if (letter.empty())
        return;
    BuildKeys();
    // Compares whole strings and does not stop at the first match, so each key showing this letter
    // is locked.
    for (SolvingPanel* key : letterPanels)
        if (key->Letter() == letter)
            key->SetPanelAsInactive();
}

void SolvingKeyboard::OnSolvingCharacterPressed() {
    if (!okButton)
        return;
    auto* board = sentencePanelController.Get();
    // Without a board nothing can be complete, so OK goes dark just as it does for an empty tile.
    if (!board || board->IsAnySolvingSlotEmpty())
        okButton->FadeOut();
    else
        okButton->FadeIn();
}

bool SolvingKeyboard::OnOkButtonPressed() {
    if (!isVisible_)
        return false;
    // Calls a copy, because the handler may replace the stored one through SetupEvents while it is
    // still running.
    auto handler = OnAcceptPressed;
    if (handler)
        handler();
    return true;
}

void SolvingKeyboard::OnCancelButtonPressed() {
    if (!isVisible_)
        return;
    // Touches go off before the handler runs, so no further key press gets in while it closes the
    // keyboard. Visibility is left to Hide().
    SetCatchesTouches(false);
    auto handler = OnCancelPressed;
    if (handler)
        handler();
}

}  // namespace velmora
