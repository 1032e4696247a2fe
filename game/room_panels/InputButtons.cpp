#include "game/room_panels/InputButtons.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/game_room/GameRoomController.h"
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
    textNode->rect().SetStretch();
    auto* text = textNode->AddComponent<Text>();
    text->text = label;
    text->fontSize = 30;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    return button;
}

Text* AddNote(Node& parent, const char* name, Vec2 position) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, position, {320, 30});
    auto* text = n->AddComponent<Text>();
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
    AddNote(*n, "NoVowelsText", {-170, 140})->text = lang.GetString("gameroom_no_vowels");
    AddNote(*n, "NoConsonantsText", {170, 140})->text = lang.GetString("gameroom_no_consonants");
    return n->AddComponent<InputButtons>();
}

void InputButtons::Awake() {
    DefineConnections();
    // Out of sight until the first turn asks for the buttons.
    if (canvas)
        canvas->SetEnabled(false);
    if (canvasGroup)
        canvasGroup->alpha = 0;
    if (raycaster)
        raycaster->SetEnabled(false);
}

void InputButtons::OnDestroy() {
    vowelClick_.Reset();
    spinClick_.Reset();
    solveClick_.Reset();
    passClick_.Reset();
}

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
    canvas = n->GetComponent<Canvas>();
    canvasGroup = n->GetComponent<CanvasGroup>();
    raycaster = n->GetComponent<GraphicRaycaster>();

    auto engine = [](void (GameRoomController::*fn)()) {
        return [fn] {
            if (auto* room = GameRoomController::instance)
                (room->*fn)();
        };
    };
    auto wire = [this](Button* b, Subscription& s, std::function<void()>& handler,
                       std::function<void()> fallback) {
        if (!b)
            return;
        s = b->onClick.Subscribe([this, &handler, fallback] {
            if (!isVisible_)
                return;  // a tap that lands while the buttons fade out
            auto h = handler ? handler : fallback;
            h();
        });
    };
    wire(_vowelButton, vowelClick_, onVowel, engine(&GameRoomController::OnClickVowelButton));
    wire(_spinButton, spinClick_, onSpin, engine(&GameRoomController::OnClickSpinButton));
    wire(_solveButton, solveClick_, onSolve, engine(&GameRoomController::OnClickSolveButton));
    wire(_passButton, passClick_, onPass, engine(&GameRoomController::OnClickPassButton));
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
}

void InputButtons::Show() {
    if (isVisible_)
        return;
    isVisible_ = true;
    if (canvas)
        canvas->SetEnabled(true);
    if (raycaster)
        raycaster->SetEnabled(false);
    fade_.Stop();
    if (!canvasGroup)
        return;
    fade_ = Tweens::Fade(canvasGroup, 1, kFadeSeconds).SetEase(Ease::Linear).OnComplete([this] {
        if (raycaster)
            raycaster->SetEnabled(true);
    });
}

void InputButtons::Hide() {
    if (!isVisible_)
        return;
    isVisible_ = false;
    if (raycaster)
        raycaster->SetEnabled(false);
    fade_.Stop();
    if (canvasGroup)
        fade_ = Tweens::Fade(canvasGroup, 0, kFadeSeconds).SetEase(Ease::Linear);
}

}  // namespace velmora
