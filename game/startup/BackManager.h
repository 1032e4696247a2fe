#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"

namespace velmora {

// A screen that reacts to the back key.
class IBackAction {
  public:
    virtual ~IBackAction() = default;
    virtual void OnBackAction() = 0;
};

// The stack of back handlers, newest last. A press goes to the topmost handler whose
// component still exists; handlers whose screen went away without unregistering are
// dropped on the way. Lives on the "Utilities" host for the whole run.
class BackManager : public Behaviour {
  public:
    static constexpr const char* kHostName = "Utilities";

    // The run's instance, created on first use; null without a world or while quitting.
    static BackManager* Instance();
    static BackManager* Existing();

    // `owner` is the component whose life decides whether the handler is still there
    // (usually the handler itself). False for a handler already in the list.
    bool RegisterObject(IBackAction* handler, Component* owner);
    template <typename T>
    bool RegisterObject(T* handler) {
        return RegisterObject(static_cast<IBackAction*>(handler), static_cast<Component*>(handler));
    }
    // Removes the first entry of the handler; false when it was not there.
    bool UnregisterObject(IBackAction* handler);
    // One back press.
    void InvokeBackAction();

    std::size_t Count() const { return backObjects_.size(); }
    // The handler a press would reach now (dead ones skipped), or null.
    IBackAction* Top();

  protected:
    void Update() override;

  private:
    struct Entry {
        IBackAction* handler;
        WeakRef<Component> owner;
    };
    std::vector<Entry> backObjects_;
};

// A screen element whose reactions run on back. It is in the back stack exactly while
// it is active, so the stack follows what is on screen.
class BackActionListener : public Behaviour, public IBackAction {
  public:
    std::vector<std::function<void()>> onBackAction;
    void OnBackAction() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The visible back button of a screen: one press of it is a back press. In the game
// room it also releases a finished friends game on the server.
class BackAction : public Behaviour {
  public:
    bool gameRoom = false;
    // The game room's release, when `gameRoom` is set and a room is open.
    std::function<void()> removeGameRoom;
    void InvokeBackAction();
};

}  // namespace velmora
