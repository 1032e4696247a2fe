/*
 * Builds the two waiting panels of the bottom panel and connects them to the fading they inherit.
 * Both start from the same stretched, transparent node, and each Awake passes its fade settings to
 * ConnectFade and then calls StartHidden. The hot seat panel also needs Setup, which stores the
 * player's number and the ready handler. A tap on its button reaches that handler through
 * OnReadyPressed, which does not hide the panel itself.
 */
#include "game/room_panels/UI_WaitPanels.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LanguageController.h"

namespace velmora {
namespace {

Node* BuildPanelNode(Node& parent, std::string_view name) {
    Node* n = parent.AddChild(std::string(name));
    n->rect().anchorMin = {0, 0};
    n->rect().anchorMax = {1, 1};
    // The panel is 70 lower than its parent and, with its pivot at the bottom, leaves that strip
    // free at the top, the height of the message line.
    n->rect().sizeDelta = {0, -70};
    n->rect().pivot = {0.5f, 0};
    n->AddComponent<Canvas>();
    n->AddComponent<GraphicRaycaster>();
    auto* group = n->AddComponent<CanvasGroup>();
    group->alpha = 0;
    auto* background = n->AddComponent<Image>();
    background->picture = "Panel/wait_background";
    return n;
}

// The position counts from the parent's centre. The size is the font size; the box itself is 600
// by 60 for each label.
Text* AddLabel(Node& parent, const char* name, Vec2 position, float size) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced({0.5f, 0.5f}, position, {600, 60});
    auto* text = n->AddComponent<Text>();
    text->bestFit = true;
    text->fontSize = size;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    // The label on the ready button is wider than the button (600 against 320), so it must not
    // take touches itself.
    text->raycastTarget = false;
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------

UI_WaitForMovePanel* UI_WaitForMovePanel::Build(Node& parent) {
    Node* n = BuildPanelNode(parent, kNodeName);
    AddLabel(*n, "Text", {0, 0}, 28)->text = "...";
    return n->AddComponent<UI_WaitForMovePanel>();
}

void UI_WaitForMovePanel::Awake() {
    // Nothing on this panel can be pressed, so its fade needs no touch gate.
    ConnectFade({kFadeSeconds, Ease::Linear, TouchGate::None, true});
    StartHidden();
}

// ---------------------------------------------------------------------------------

UI_WaitToStartPanel* UI_WaitToStartPanel::Build(Node& parent) {
    Node* n = BuildPanelNode(parent, kNodeName);
    const LanguageController& lang = LanguageController::Instance();
    AddLabel(*n, "Title", {0, 110}, 26)->text = lang.GetString("gameroom_pass_device");
    // Stays without text until Setup writes the player's number into it.
    AddLabel(*n, "PlayerIDText", {0, 50}, 44);
    Node* ready = n->AddChild("ReadyButton");
    ready->rect().SetPlaced({0.5f, 0.5f}, {0, -60}, {320, 100});
    auto* image = ready->AddComponent<Image>();
    image->picture = "Panel/button_ready";
    ready->AddComponent<Button>();
    AddLabel(*ready, "Text", {0, 0}, 30)->text = lang.GetString("gameroom_button_ready");
    return n->AddComponent<UI_WaitToStartPanel>();
}

void UI_WaitToStartPanel::Awake() {
    // This gate works through the group's interactable flag, the one that OnReadyPressed tests.
    ConnectFade({kFadeSeconds, Ease::Linear, TouchGate::Interactable, true});
    if (Node* c = node()->Find("PlayerIDText"))
        playerIDText = c->GetComponent<Text>();
    if (Node* c = node()->Find("ReadyButton"))
        if (auto* button = c->GetComponent<Button>())
            Listen(button->onClick, [this] { OnReadyPressed(); });
    StartHidden();
}

// Belongs before Show, which changes neither the number nor the handler: without a new Setup the
// panel would name the previous player again.
void UI_WaitToStartPanel::Setup(int playerTurn, std::function<void()> onStartGame) {
    // Turns count from 0 but players are named from 1, so turn 0 shows "1".
    if (playerIDText)
        playerIDText->text = std::to_string(playerTurn + 1);
    onReadyPressed = std::move(onStartGame);
}

void UI_WaitToStartPanel::OnReadyPressed() {
    // The button ignores taps while the group is not interactable; a call from
    // elsewhere during the fades is refused the same way.
    if (!IsVisible() || !canvasGroup || !canvasGroup->interactable)
        return;
    // A copy is called because the handler may call Setup for the next player and so replace
    // onReadyPressed while it is running.
    auto handler = onReadyPressed;
    if (handler)
        handler();
}

}  // namespace velmora
