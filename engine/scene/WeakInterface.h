#pragma once

#include <memory>

#include "engine/scene/Node.h"

namespace velmora {

// An interface held weakly. When the object behind it is a component it reads as none
// once that component is destroyed, like a WeakRef; a plain object (a stand-in a test
// or a tool owns) is held as it is, and must outlive the holder.
template <typename I>
class WeakInterface {
  public:
    WeakInterface() = default;
    WeakInterface(I* target) { Reset(target); }

    void Reset(I* target = nullptr) {
        ptr_ = target;
        token_.reset();
        tracked_ = false;
        if (auto* component = dynamic_cast<Component*>(target)) {
            token_ = component->lifetime().Token();
            tracked_ = true;
        }
    }
    I* Get() const { return tracked_ && token_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return Get() != nullptr; }

  private:
    I* ptr_ = nullptr;
    std::weak_ptr<LifeToken> token_;
    bool tracked_ = false;
};

}  // namespace velmora
