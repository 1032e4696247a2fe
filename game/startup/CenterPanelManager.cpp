/*
 * Runs a message panel from fade-in to removal. Awake connects the fade and the two buttons and
 * leaves the panel hidden, and Start fades it in. A press counts only while the panel is shown and
 * not fading; it then sets closing_, which is never cleared, so a panel closes once. Accept runs
 * the added actions at the press and the Setup callback after the fade-out, while close runs
 * neither.
 */
#include "game/startup/CenterPanelManager.h"

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace velmora {

void CenterPanelManager::Awake() {
    DefineConnections();
}

void CenterPanelManager::DefineConnections() {
    // The panel's own ease (out-quad), unlike the bottom panel's linear fades.
    ConnectFade({fadeTime, Ease::OutQuad, TouchGate::Interactable, false});
    if (Node* ok = node()->FindDeep("OkButton"))
        if (auto* button = ok->GetComponent<Button>())
            Listen(button->onClick, [this] { OnAcceptButton(); });
    if (Node* close = node()->FindDeep("CloseButton"))
        if (auto* button = close->GetComponent<Button>())
            Listen(button->onClick, [this] { OnCloseButton(); });
    // Hidden until the fade-in begins.
    canvasGroup->alpha = 0;
    canvasGroup->interactable = false;
}

void CenterPanelManager::Start() {
    fading_ = true;
    SetFadeSeconds(fadeTime);
    FadeShow([this] {
        shown_ = true;
        fading_ = false;
    });
}

// An empty function is dropped here, because calling it in OnAcceptButton would throw.
void CenterPanelManager::SetOnOkButtonAction(std::function<void()> action) {
    if (action)
        okActions_.push_back(std::move(action));
}

void CenterPanelManager::OnAcceptButton() {
    if (!Interactable() || closing_)
        return;
    closing_ = true;
    fading_ = true;
    for (auto& action : okActions_)
        action();
    SetFadeSeconds(fadeTime);
    FadeHide([this] {
        fading_ = false;
        shown_ = false;
        // The callback may load another scene or open another panel; this one is done.
        auto callback = std::move(callback_);
        // The callback is already in a local, so the call below does not read a member of a panel
        // that is on its way out.
        Destroy(node());
        if (callback)
            callback();
    });
}

void CenterPanelManager::OnCloseButton() {
    if (!Interactable() || closing_)
        return;
    closing_ = true;
    fading_ = true;
    SetFadeSeconds(fadeTime);
    FadeHide([this] {
        fading_ = false;
        shown_ = false;
        Destroy(node());
    });
}

void WaitingPanel::RemoveAll() {
    World* world = World::Current();
    if (!world)
        return;
    for (WaitingPanel* panel : world->FindComponents<WaitingPanel>())
        Destroy(panel->node());
}

}  // namespace velmora
