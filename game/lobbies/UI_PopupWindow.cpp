/*
 * Builds the time-out window in code, registers it as a template and runs one window from opening
 * to removal. OpenTimeOutPopup registers the template and creates a copy; Awake then wires the
 * buttons and leaves it hidden, and Start picks a picture and fades it in. Either button leads to
 * Close, which fades the window out and destroys its node.
 */
#include "game/lobbies/UI_PopupWindow.h"

#include "engine/core/Random.h"
#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/lobbies/LobbyWidgets.h"
#include "game/localization/LanguageController.h"

namespace velmora {
namespace {

using namespace LobbyWidgets;

constexpr int kSortingOrder = 30;

Node* BuildTimeOut(Node& parent) {
    const LanguageController& lang = LanguageController::Instance();
    Node* root = AddPanelRoot(parent, UI_PopupWindow::kTimeOutTemplate, kSortingOrder);
    Node* card = root->AddChild("Panel");
    card->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {560, 640});
    card->AddComponent<Image>()->picture = "Lobbies/card";
    AddText(*card, "Title", lang.GetString("friends_timeout_title"), 44, {0, 250}, {440, 70});
    Node* pictures = card->AddChild("Pictures");
    pictures->rect().SetPlaced({0.5f, 0.5f}, {0, 50}, {240, 240});
    // The pictures lie on top of each other at one spot and size, so Start has to leave just one
    // active. The names count from 1.
    int n = 0;
    for (const char* picture :
         {"Lobbies/timeout_hourglass", "Lobbies/timeout_clock", "Lobbies/timeout_moon"})
        AddImage(*pictures, "Picture_" + std::to_string(++n), picture, {0, 0}, {240, 240});
    AddText(*card, "Text", lang.GetStringWithNewLines("friends_timeout_text"), 28, {0, -135},
            {500, 100});
    AddButton(*card, "OkButton", "Lobbies/button_gold", lang.GetString("ok_button"), {0, -250},
              {260, 100}, 36);
    AddButton(*card, "CloseButton", "Buttons/close", "", {240, 280}, {72, 72});
    // Added once the children exist, because Awake finds the pictures and buttons by name.
    root->AddComponent<UI_PopupWindow>();
    return root;
}

}  // namespace

// The check lets every opening call this without registering the template twice.
void UI_PopupWindow::RegisterTemplates() {
    if (!Templates::Has(kTimeOutTemplate))
        Templates::Register(kTimeOutTemplate, [](Node& parent) { return BuildTimeOut(parent); });
}

void UI_PopupWindow::Awake() {
    ConnectFade({0.4f, Ease::Linear, TouchGate::Interactable, false});
    if (Node* pictures = node()->FindDeep("Pictures"))
        for (size_t i = 0; i < pictures->ChildCount(); ++i)
            randomImages.push_back(pictures->Child(i));
    for (const char* name : {"CloseButton", "OkButton"})
        if (Node* n = node()->FindDeep(name))
            if (auto* b = n->GetComponent<Button>())
                Listen(b->onClick, [this] { Close(); });
    StartHidden();
}

void UI_PopupWindow::Start() {
    // With three pictures and 1 drawn, Picture_2 stays active and the other two are switched off.
    if (!randomImages.empty()) {
        const int chosen = Random::Range(0, static_cast<int>(randomImages.size()));
        for (size_t i = 0; i < randomImages.size(); ++i)
            randomImages[i]->SetActive(static_cast<int>(i) == chosen);
    }
    FadeShow();
}

// Null when no picture is active or there are none.
Node* UI_PopupWindow::ShownImage() const {
    for (Node* n : randomImages)
        if (n->activeSelf())
            return n;
    return nullptr;
}

// Taps during either fade are ignored, so a second tap cannot start another fade-out and another
// Destroy.
void UI_PopupWindow::Close() {
    if (!FadeShown() || IsFading())
        return;
    FadeHide(Bind(this, [this] { Destroy(node()); }));
}

UI_PopupWindow* OpenTimeOutPopup(Node& parent) {
    UI_PopupWindow::RegisterTemplates();
    Node* panel = Templates::Create(UI_PopupWindow::kTimeOutTemplate, parent);
    return panel ? panel->GetComponent<UI_PopupWindow>() : nullptr;
}

}  // namespace velmora
