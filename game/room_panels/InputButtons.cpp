/*
 * Builds the four turn buttons with their notes, and sets which buttons react and which notes are
 * shown. Build creates the child nodes by name, DefineConnections finds them by the same names and
 * ties each click to a handler member, and SetUp writes the state for a turn. The lookup runs
 * once, from Awake or from SetUp if that comes first, so the children have to exist by then.
 */
#include "game/room_panels/InputButtons.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LanguageController.h"

namespace velmora {
namespace {

Button* AddButton(Node& parent, const char* name, const char* picture, const char* label,
                  Vec2 position) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, position, {320, 110});
    auto* image = n->AddComponent<Image>();
    image->picture = picture;
    auto* button = n->AddComponent<Button>();
    Node* textNode = n->AddChild("Text");
    // Clear of the rounded ends and the shadow at the bottom of the picture.
    textNode->rect().SetStretch();
    // On a 320 by 110 button this leaves a text box of 236 by 80, moved up by 4.
    textNode->rect().sizeDelta = {-84, -30};
    textNode->rect().anchoredPosition = {0, 4};
    auto* text = textNode->AddComponent<Text>();
    text->bestFit = true;
    text->text = label;
    text->fontSize = 30;
    text->minFontSize = 20;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    // The label lies over the picture, so it must not catch the press meant for the button.
    text->raycastTarget = false;
    return button;
}

Text* AddNote(Node& parent, const char* name, Vec2 position) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, position, {320, 30});
    auto* text = n->AddComponent<Text>();
    text->bestFit = true;
    text->fontSize = 18;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    return text;
}

}  // namespace

InputButtons* InputButtons::Build(Node& parent) {
    Node* n = parent.AddChild(std::string(kNodeName));
    n->rect().anchorMin = {0, 0};
    n->rect().anchorMax = {1, 1};
    // Stretched over the parent but 70 shorter, and with the pivot at the bottom the gap is all at
    // the top: a parent 400 high gives a panel of 330.
    n->rect().sizeDelta = {0, -70};
    n->rect().pivot = {0.5f, 0};
    n->rect().anchoredPosition = {0, 0};
    n->AddComponent<Canvas>();
    n->AddComponent<GraphicRaycaster>();
    n->AddComponent<CanvasGroup>();
    const LanguageController& lang = LanguageController::Instance();
    AddButton(*n, "VowelButton", "Panel/button_vowel",
              lang.GetString("gameroom_button_vowel").c_str(), {-170, 70});
    AddButton(*n, "SpinButton", "Panel/button_spin", lang.GetString("gameroom_button_spin").c_str(),
              {170, 70});
    AddButton(*n, "SolveButton", "Panel/button_solve",
              lang.GetString("gameroom_button_solve").c_str(), {-170, -60});
    AddButton(*n, "PassButton", "Panel/button_pass", lang.GetString("gameroom_button_pass").c_str(),
              {170, -60});
    // Each side has two notes in the same spot, one for "none left" and one for a reason, so SetUp
    // must not show both of a pair together.
    AddNote(*n, "NoVowelsText", {-170, 140})->text = lang.GetString("gameroom_no_vowels");
    AddNote(*n, "NoConsonantsText", {170, 140})->text = lang.GetString("gameroom_no_consonants");
    AddNote(*n, "VowelNoteText", {-170, 140})->node()->SetActive(false);
    AddNote(*n, "SpinNoteText", {170, 140})->node()->SetActive(false);
    // Added after the children, since Awake looks them up and the lookup is not repeated.
    return n->AddComponent<InputButtons>();
}

void InputButtons::Awake() {
    DefineConnections();
    // Out of sight until the first turn asks for the buttons.
    StartHidden();
}

// connected_ is set only once there is a node, so a call made too early can be repeated, while a
// call after success adds no second click listener.
void InputButtons::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    Node* n = node();
    auto button = [n](const char* name) -> Button* {
        Node* c = n->Find(name);
        return c ? c->GetComponent<Button>() : nullptr;
    };
    auto text = [n](const char* name) -> Text* {
        Node* c = n->Find(name);
        return c ? c->GetComponent<Text>() : nullptr;
    };
    _vowelButton = button("VowelButton");
    _spinButton = button("SpinButton");
    _solveButton = button("SolveButton");
    _passButton = button("PassButton");
    _noVowelsText = text("NoVowelsText");
    _noConsonantsText = text("NoConsonantsText");
    _vowelNoteText = text("VowelNoteText");
    _spinNoteText = text("SpinNoteText");
    ConnectFade({kFadeSeconds, Ease::Linear, TouchGate::Raycaster, false});

    // The handler is held by reference to the member, so a click runs whatever is assigned at that
    // moment, even if it was still unset when the button was wired.
    auto wire = [this](Button* b, std::function<void()>& handler) {
        if (!b)
            return;
        Listen(b->onClick, [this, &handler] {
            if (!IsVisible())
                return;  // a tap that lands while the buttons fade out
            // A copy is called, so a handler may replace or clear its own member while it runs.
            if (auto h = handler)
                h();
        });
    };
    wire(_vowelButton, onVowel);
    wire(_spinButton, onSpin);
    wire(_solveButton, onSolve);
    wire(_passButton, onPass);
}

void InputButtons::SetUp(bool isVowelButtonVisible, bool isSpinButtonVisible, bool vowelsExists,
                         bool consonantsExists) {
    DefineConnections();
    if (_vowelButton)
        _vowelButton->interactable = isVowelButtonVisible;
    if (_spinButton)
        _spinButton->interactable = isSpinButtonVisible;
    if (_noVowelsText)
        _noVowelsText->node()->SetActive(!vowelsExists);
    if (_noConsonantsText)
        _noConsonantsText->node()->SetActive(!consonantsExists);
    if (_vowelNoteText) {
        _vowelNoteText->text = vowelNote;
        // vowelsExists keeps this note apart from the "no vowels" text in the same spot. With
        // vowels left, the button off and vowelNote filled, the note shows; with no vowels left,
        // only the other text does. The spin side follows the same rule.
        _vowelNoteText->node()->SetActive(vowelsExists && !isVowelButtonVisible &&
                                          !vowelNote.empty());
    }
    if (_spinNoteText) {
        _spinNoteText->text = spinNote;
        _spinNoteText->node()->SetActive(consonantsExists && !isSpinButtonVisible &&
                                         !spinNote.empty());
    }
}

}  // namespace velmora
