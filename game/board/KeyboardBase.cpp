/*
 * Holds the shared mechanics of keys and keyboards: finding parts by node name, fading highlights,
 * locking letters and sliding. A keyboard's DefineConnections must run before anything that uses
 * the slide's two places; Awake and BeginBuild both see to that, and a flag makes it act once.
 * SetProgress then applies the height and opacity of the slide together.
 */
#include "game/board/KeyboardBase.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/SentencePanelController.h"

namespace velmora {

// ---------------------------------------------------------------------------------
// Keys

void HighlightKey::OnPointerExit(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    FadeOutHighlight();
}

// The earlier fade is stopped so that two never write the highlight's alpha at once.
void HighlightKey::FadeOutHighlight() {
    highlightFade_.Stop();
    highlightFade_ = KeyboardKey::FadeGraphic(highlight, 0, KeyboardKey::kHighlightFadeSeconds,
                                              HighlightFadeId())
                         .BindTo(this);
}

void LetterKey::DefineConnections() {
    // With no node yet nothing is marked as connected, so a later call can still succeed.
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

void LetterKey::SetCharacter(std::string c) {
    // Finds the letter text in case Awake has not run yet.
    DefineConnections();
    character = std::move(c);
    if (letter)
        letter->text = character;
}

void LetterKey::SetPanelAsInactive() {
    isAvailableToGuess = false;
    isPressed = false;
    ImageExtension::SetAlpha(panel, 0);
    ImageExtension::SetAlpha(letter, KeyboardKey::kLockedTextAlpha);
}

// ---------------------------------------------------------------------------------
// Keyboards

Node* KeyboardBase::BuildFrame(Node& parent, std::string_view name, float height, int rows,
                               bool ownCanvas) {
    Node* n = parent.AddChild(std::string(name));
    n->rect().anchorMin = {0, 1};
    n->rect().anchorMax = {1, 1};
    n->rect().pivot = {0.5f, 1};
    // Zero width with anchors at 0 and 1 means the parent's full width; the top edge sits 70 below
    // the parent's top.
    n->rect().sizeDelta = {0, height};
    n->rect().anchoredPosition = {0, -70};
    if (ownCanvas) {
        n->AddComponent<Canvas>();
        n->AddComponent<GraphicRaycaster>();
    }
    n->AddComponent<CanvasGroup>();
    KeyboardKey::BuildRowContainers(*n, rows, 0);
    return n;
}

Node* KeyboardBase::BuildOkAndCancel(Node& keyboard) {
    const float buttonsY = KeyboardKey::kRowPitch * 0.5f - 35;
    Node* ok = BuildOkButton(keyboard, "OkButton", {120, buttonsY});
    BuildCancelButton(keyboard, {-120, buttonsY});
    return ok;
}

void KeyboardBase::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    keyboardCanvasGroup = node()->GetComponent<CanvasGroup>();
    ConnectParts();
    // The place as built is the shown one, so it must be read before SetProgress moves the node.
    // With the frame's -70, the hidden place is -70 - kSlideTravel.
    finalPosition = node()->rect().anchoredPosition.y;
    startingPosition = finalPosition - KeyboardKey::kSlideTravel;
}

bool KeyboardBase::BeginBuild() {
    if (built_ || !node())
        return false;
    built_ = true;
    DefineConnections();
    return true;
}

SentencePanelController* KeyboardBase::Board() {
    if (!sentencePanelController)
        sentencePanelController = KeyboardKey::FindBoard();
    return sentencePanelController.Get();
}

// Without a board no letter counts as shown, so AddKeys locks no key.
bool KeyboardBase::IsShown(SentencePanelController* board, const std::string& letter) {
    return board && board->IsCharacterInUsedCharacters(letter);
}

void KeyboardBase::SetProgress(float v) {
    if (keyboardCanvasGroup)
        keyboardCanvasGroup->alpha = KeyboardKey::SlideAlpha(v, startingPosition, finalPosition);
    if (node())
        node()->rect().anchoredPosition.y = v;
}

void KeyboardBase::SlideTo(bool shown, std::function<void()> done) {
    // Starts from the far end, not from where a stopped slide left the node.
    const float from = shown ? startingPosition : finalPosition;
    const float to = shown ? finalPosition : startingPosition;
    slide_.Stop();
    slide_ = KeyboardKey::Slide(node(), from, to, [this](float v) { SetProgress(v); }).BindTo(this);
    if (done)
        slide_.OnComplete(std::move(done));
}

}  // namespace velmora
