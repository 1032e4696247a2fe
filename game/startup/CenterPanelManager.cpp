#include "game/startup/CenterPanelManager.h"

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace velmora {

void CenterPanelManager::Awake() {
    DefineConnections();
}

void CenterPanelManager::DefineConnections() {
    group_ = node()->GetComponent<CanvasGroup>();
    if (!group_)
        group_ = node()->AddComponent<CanvasGroup>();
    if (Node* ok = node()->FindDeep("OkButton"))
        if (auto* button = ok->GetComponent<Button>())
            okClick_ = button->onClick.Subscribe([this] { OnAcceptButton(); });
    if (Node* close = node()->FindDeep("CloseButton"))
        if (auto* button = close->GetComponent<Button>())
            closeClick_ = button->onClick.Subscribe([this] { OnCloseButton(); });
    // Hidden until the fade-in begins.
    group_->alpha = 0;
    group_->interactable = false;
}

void CenterPanelManager::Start() {
    fading_ = true;
    Fade(1, [this] {
        shown_ = true;
        fading_ = false;
        group_->interactable = true;
    });
}

void CenterPanelManager::SetOnOkButtonAction(std::function<void()> action) {
    if (action)
        okActions_.push_back(std::move(action));
}

void CenterPanelManager::Fade(float to, std::function<void()> done) {
    fade_.Stop();
    group_->interactable = false;
    fade_ = Tweens::Value(node(), group_->alpha, to, fadeTime, [this](float a) {
                group_->alpha = a;
            }).OnComplete(std::move(done));
}

void CenterPanelManager::OnAcceptButton() {
    if (!Interactable() || closing_)
        return;
    closing_ = true;
    fading_ = true;
    for (auto& action : okActions_)
        action();
    Fade(0, [this] {
        fading_ = false;
        shown_ = false;
        // The callback may load another scene or open another panel; this one is done.
        auto callback = std::move(callback_);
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
    Fade(0, [this] {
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
