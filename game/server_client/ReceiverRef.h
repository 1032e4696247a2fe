#pragma once

#include <memory>

#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"

namespace velmora {

// Base of every interface through which an answer comes back later. A receiver that
// is a component is tied to its node's life: it reads as gone from the moment its
// node is destroyed, like a tween, not only when the frame ends. Any other receiver is
// tied to its own destructor.
class CallbackReceiver {
  public:
    CallbackReceiver() = default;
    CallbackReceiver(const CallbackReceiver&) {}
    CallbackReceiver& operator=(const CallbackReceiver&) { return *this; }
    virtual ~CallbackReceiver() = default;

  private:
    template <typename I>
    friend class ReceiverRef;
    Lifetime receiverLifetime_;
};

// A weak reference to a receiver: Get() is null once its owner is gone, so a late
// answer is dropped instead of reaching a destroyed screen.
template <typename I>
class ReceiverRef {
  public:
    ReceiverRef() = default;
    ReceiverRef(std::nullptr_t) {}
    ReceiverRef(I* receiver) { Reset(receiver); }

    void Reset(I* receiver = nullptr) {
        ptr_ = receiver;
        component_ = nullptr;
        token_.reset();
        if (!receiver)
            return;
        if (auto* component = dynamic_cast<Component*>(receiver)) {
            component_ = component;
            token_ = component->lifetime().Token();
        } else {
            token_ = static_cast<CallbackReceiver*>(receiver)->receiverLifetime_.Token();
        }
    }
    I* Get() const {
        if (token_.expired())
            return nullptr;
        if (component_ && component_->node() && component_->node()->destroyPending())
            return nullptr;
        return ptr_;
    }
    explicit operator bool() const { return Get() != nullptr; }
    // Whether a receiver was named at all, alive or not.
    bool Named() const { return ptr_ != nullptr; }

  private:
    I* ptr_ = nullptr;
    Component* component_ = nullptr;  // read only while token_ lives
    std::weak_ptr<LifeToken> token_;
};

}  // namespace velmora
