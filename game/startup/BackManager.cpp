/*
 * Sends the back key to the screen registered last. Listeners register in OnEnable and unregister
 * in OnDisable, so backObjects_ works as a stack of open screens; Update watches the key and
 * InvokeBackAction calls the newest handler whose owner still exists. Handlers are raw pointers,
 * and the weak owner reference is what tells whether one may still be called.
 */
#include "game/startup/BackManager.h"

#include <algorithm>

#include "engine/core/Services.h"
#include "engine/platform/Application.h"

namespace velmora {

BackManager* BackManager::Instance() {
    return HostedService<BackManager>::Instance(kHostName);
}

BackManager* BackManager::Existing() {
    return HostedService<BackManager>::Existing();
}

bool BackManager::RegisterObject(IBackAction* handler, Component* owner) {
    if (!handler)
        return false;
    // An entry whose owner is gone does not count as a duplicate, so a new object at a reused
    // address can still register.
    auto same = [handler](const Entry& e) { return e.handler == handler && e.owner.Get(); };
    if (std::any_of(backObjects_.begin(), backObjects_.end(), same))
        return false;
    backObjects_.push_back({handler, WeakRef<Component>(owner)});
    return true;
}

bool BackManager::UnregisterObject(IBackAction* handler) {
    auto it = std::find_if(backObjects_.begin(), backObjects_.end(),
                           [handler](const Entry& e) { return e.handler == handler; });
    if (it == backObjects_.end())
        return false;
    backObjects_.erase(it);
    return true;
}

// Dead entries are dropped only from the end: with A, B and a dead C, C is popped and B returned,
// while a dead entry below a live one stays until it surfaces.
IBackAction* BackManager::Top() {
    while (!backObjects_.empty()) {
        if (backObjects_.back().owner.Get())
            return backObjects_.back().handler;
        // Its screen went without saying goodbye.
        backObjects_.pop_back();
    }
    return nullptr;
}

void BackManager::InvokeBackAction() {
    // The handler stays in the list; it leaves when its screen does.
    if (IBackAction* top = Top())
        top->OnBackAction();
}

void BackManager::Update() {
    if (Application::BackKeyDown())
        InvokeBackAction();
}

void BackActionListener::OnBackAction() {
    // A copy: a reaction may switch this listener off or destroy it.
    auto reactions = onBackAction;
    for (auto& reaction : reactions)
        if (reaction)
            reaction();
}

void BackActionListener::OnEnable() {
    if (BackManager* manager = BackManager::Instance())
        manager->RegisterObject(this);
}

void BackActionListener::OnDisable() {
    if (BackManager* manager = BackManager::Existing())
        manager->UnregisterObject(this);
}

void BackAction::InvokeBackAction() {
    if (BackManager* manager = BackManager::Instance())
        manager->InvokeBackAction();
    // Runs after the top handler, and also when there was no handler to take the action.
    if (gameRoom && removeGameRoom)
        removeGameRoom();
}

}  // namespace velmora
